/*
 * Holds the run's remote-config state at namespace scope and answers typed reads by key. Start-up
 * sets the ready flag and then calls InitializeRemoteConfig, which merges the defaults, hands them
 * to the service and starts the fetch; its callback activates the values, sets the completion flag
 * and runs the listeners. Reads look at the ready flag on each call, so they switch from local
 * defaults to the service as soon as it is set. The flags are atomics, while writes to the
 * containers hold gLock.
 */
#include "game/services/RemoteConfigManager.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

using platform::firebase::ConfigValue;
using platform::firebase::FetchResult;
using platform::firebase::RemoteConfig;

namespace {

std::atomic<bool> gFirebaseInitialized = false;
std::atomic<bool> gFetchComplete = false;
std::mutex gLock;
// Empty until SetRemoteConfigParams is called, which keeps "nothing supplied" apart from a
// supplied but empty map.
std::optional<std::map<std::string, RemoteConfigManager::Value>> gParams;
std::map<std::string, RemoteConfigManager::Value> gDefaults;
std::vector<std::function<void()>> gOnRemoteConfigDone;

// Puts the state back to its starting values, so flags, extra defaults and listeners of one run do
// not carry into the next.
engine::StateRegistrar reset(engine::StateScope::Run, "RemoteConfigManager", [] {
  gFirebaseInitialized = false;
  gFetchComplete = false;
  std::lock_guard hold(gLock);
  gParams.reset();
  gDefaults.clear();
  gOnRemoteConfigDone.clear();
});

// What an in-code default reads as before Firebase is ready: the same conversions as the service's.
ConfigValue InCode(std::string_view key) {
  const auto& table = RemoteConfigManager::InCodeDefaults();
  const auto it = table.find(std::string(key));
  // An unknown key gives an empty ConfigValue, which the typed getters turn into 0, false or "".
  if (it == table.end()) return {};
  // The typed default goes through text, so the caller's AsLong, AsBool or AsDouble does the
  // conversion here just as for a service value.
  return {platform::firebase::DefaultText(it->second), platform::firebase::ValueSource::Default};
}

ConfigValue Read(std::string_view key) { return gFirebaseInitialized ? RemoteConfig::GetValue(key) : InCode(key); }

}  // namespace

bool RemoteConfigManager::isFirebaseInitialized() { return gFirebaseInitialized; }
void RemoteConfigManager::SetIsFirebaseInitialized(bool value) { gFirebaseInitialized = value; }
bool RemoteConfigManager::firebaseFectchComplete() { return gFetchComplete; }

void RemoteConfigManager::SetRemoteConfigParams(std::map<std::string, Value> params) {
  std::lock_guard hold(gLock);
  // Replaces the whole earlier map. InitializeRemoteConfig is the reader that merges it, so a map
  // set after that call does not reach the service.
  gParams = std::move(params);
}

const std::optional<std::map<std::string, RemoteConfigManager::Value>>& RemoteConfigManager::RemoteConfigParams() {
  return gParams;
}

void RemoteConfigManager::AddOnRemoteConfigDone(std::function<void()> listener) {
  std::lock_guard hold(gLock);
  gOnRemoteConfigDone.push_back(std::move(listener));
}

const std::map<std::string, RemoteConfigManager::Value>& RemoteConfigManager::InCodeDefaults() {
  // Built once, on the first call; later calls return the same table, so the reference stays
  // valid. Literals carry their exact type, such as int64_t{50} against 5.0.
  static const std::map<std::string, Value> table = {
      {"ads_config", std::string(kDefaultAdsConfig)},
      {"kpi_threshold", 5.0},
      {"checking_level_amount", int64_t{50}},
      {"check_level_internet_connect", true},
      {"enable_server_analytics", false},
      {"enable_splash_ads", true},
      {"enable_force_update", true},
      {"latest_version", std::string("1.0.5")},
      {"force_update_type", std::string("Flexible")},
      {"update_message", std::string("Please update the latest version!")},
  };
  return table;
}

const std::map<std::string, RemoteConfigManager::Value>& RemoteConfigManager::defaults() { return gDefaults; }

void RemoteConfigManager::InitializeRemoteConfig() {
  std::map<std::string, Value> handed;
  {
    std::lock_guard hold(gLock);
    // Assigning the in-code table first decides who wins: emplace below skips keys already
    // present. An extra "latest_version" of "2.0" is dropped and "1.0.5" stays, while a new key is
    // added.
    gDefaults = InCodeDefaults();
    if (gParams)
      for (const auto& [key, value] : *gParams) gDefaults.emplace(key, value);
    // Copied so that the service is called after gLock is released.
    handed = gDefaults;
  }
  RemoteConfig::SetDefaults(handed);
  // The callback captures nothing and works on the namespace-scope state, so no object has to
  // outlive the fetch.
  RemoteConfig::FetchAsync(0, [](const FetchResult&) {
    // Whatever the fetch ended in: what it brought (if anything) applies from the activation on.
    RemoteConfig::ActivateAsync();
    // Set before the listeners run, so a listener that asks firebaseFectchComplete gets true.
    gFetchComplete = true;
    engine::Log::Info("FirebaseFetchComplete: " + engine::DateTime::Now().ToString());
    std::vector<std::function<void()>> listeners;
    {
      std::lock_guard hold(gLock);
      // Listeners run from a copy with gLock released: one that calls AddOnRemoteConfigDone would
      // otherwise lock the same non-recursive mutex again. A listener added after this copy is not
      // run by this callback.
      listeners = gOnRemoteConfigDone;
    }
    // Empty functions are skipped, since calling one throws std::bad_function_call.
    for (const auto& listener : listeners)
      if (listener) listener();
  });
}

int64_t RemoteConfigManager::GetLong(std::string_view key, int64_t defaultValue) {
  return gFirebaseInitialized ? RemoteConfig::GetValue(key).AsLong() : defaultValue;
}
bool RemoteConfigManager::GetBool(std::string_view key, bool defaultValue) {
  return gFirebaseInitialized ? RemoteConfig::GetValue(key).AsBool() : defaultValue;
}
double RemoteConfigManager::GetDouble(std::string_view key, double defaultValue) {
  return gFirebaseInitialized ? RemoteConfig::GetValue(key).AsDouble() : defaultValue;
}
std::string RemoteConfigManager::GetString(std::string_view key, std::string_view defaultValue) {
  return gFirebaseInitialized ? RemoteConfig::GetValue(key).AsString() : std::string(defaultValue);
}

int64_t RemoteConfigManager::GetLong(std::string_view key) { return Read(key).AsLong(); }
bool RemoteConfigManager::GetBool(std::string_view key) { return Read(key).AsBool(); }
double RemoteConfigManager::GetDouble(std::string_view key) { return Read(key).AsDouble(); }
std::string RemoteConfigManager::GetString(std::string_view key) { return Read(key).AsString(); }

std::string RemoteConfigManager::lastestVersion() { return GetString("latest_version", "1.0.5"); }
std::string RemoteConfigManager::appUpdateType() { return GetString("force_update_type", "Flexible"); }
std::string RemoteConfigManager::updateMessage() {
  return GetString("update_message", "Please update the latest version!");
}
// Before Firebase is ready this gives the false passed here; the table's true is what the
// one-argument GetBool would read.
bool RemoteConfigManager::enableForceUpdate() { return GetBool("enable_force_update", false); }
