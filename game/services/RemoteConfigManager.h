#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/firebase/RemoteConfig.h"

// Typed values by key from remote configuration, with in-code defaults for every key the game
// knows. Until Firebase is ready, reads answer from the in-code defaults (or the caller's default);
// from then on the remote-config service answers: the values activated at the end of an earlier
// fetch (this launch's or, kept on the device, an earlier launch's), else the defaults. The game
// keeps no cache of its own.
//
// Reads may come from any thread.
class RemoteConfigManager {
 public:
  using Value = platform::firebase::ConfigDefault;

  RemoteConfigManager() = delete;

  // The default "ads_config": the ads controller's default network configuration written out as
  // JSON, field by field in its order.
  static constexpr const char* kDefaultAdsConfig =
      R"({"indexType":1,"delayToFirstInter":60,"interInterval":25,"interDelayAfterRewarded":20,"positions":[],)"
      R"("adNetworks":["ironsource","mopub"],"adsNetworksShowRate":[0.5,0.5],"logNetwork":["firebase"]})";

  // Firebase is ready; set by the start-up just before InitializeRemoteConfig.
  static bool isFirebaseInitialized();
  static void SetIsFirebaseInitialized(bool value);
  // The first fetch of this run has ended (in success or not).
  static bool firebaseFectchComplete();

  // Extra defaults a caller may supply before InitializeRemoteConfig; keys the in-code defaults
  // already hold keep the in-code value. The game supplies none.
  static void SetRemoteConfigParams(std::map<std::string, Value> params);
  static const std::optional<std::map<std::string, Value>>& RemoteConfigParams();
  // Runs, on the main thread, when the fetch has ended; the game has no listener.
  static void AddOnRemoteConfigDone(std::function<void()> listener);

  // The in-code defaults of every key the game knows.
  static const std::map<std::string, Value>& InCodeDefaults();
  // The defaults handed to the service (in-code plus extra), filled by InitializeRemoteConfig.
  static const std::map<std::string, Value>& defaults();

  // Hands the defaults to the service and fetches with a cache expiry of zero; whatever the fetch
  // ends in, the fetched values are activated. Call once, after Firebase is ready.
  static void InitializeRemoteConfig();

  // Before Firebase is ready: defaultValue. After: the service's value converted to the type.
  static int64_t GetLong(std::string_view key, int64_t defaultValue);
  static bool GetBool(std::string_view key, bool defaultValue);
  static double GetDouble(std::string_view key, double defaultValue);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  // Before Firebase is ready: the key's in-code default converted to the type (0, false or empty
  // for a key without one). After: the service's value.
  static int64_t GetLong(std::string_view key);
  static bool GetBool(std::string_view key);
  static double GetDouble(std::string_view key);
  static std::string GetString(std::string_view key);

  // For an update prompt; no game code reads them.
  static std::string lastestVersion();
  static std::string appUpdateType();
  static std::string updateMessage();
  static bool enableForceUpdate();
};
