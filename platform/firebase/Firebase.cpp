/*
 * Answers the Firebase calls locally: the dependency check from a setting, analytics by forwarding
 * to the store, the messaging token from the data folder and the dynamic link from a setting.
 * Completions are posted to the main thread. The messaging state is locked only while it is read
 * or changed, not while a listener runs. The token lasts until Close or the host reset, while
 * listeners are dropped at each run reset.
 */
#include "platform/firebase/Firebase.h"

#include <mutex>
#include <utility>

#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"
#include "engine/settings/Settings.h"
#include "platform/InstallId.h"

namespace platform::firebase {

namespace {

// Both declarations run during static initialization; the commas make the last operand, true, the
// value.
const bool gDeclared = (engine::Settings::Declare(FirebaseApp::kStartFailsSetting, engine::Settings::Kind::Boolean),
                        engine::Settings::Declare(DynamicLinks::kLinkSetting, engine::Settings::Kind::Text), true);

constexpr size_t kTokenBytes = 32;

struct MessagingState {
  std::mutex lock;
  std::string token;
  std::vector<std::function<void(const std::string&)>> tokenListeners;
  std::vector<std::function<void(const std::string&)>> messageListeners;
};

MessagingState& M() {
  static MessagingState state;
  return state;
}

// This list lies outside MessagingState and its lock, so calls that touch it must not overlap.
std::vector<std::function<void(const std::string&)>>& LinkListeners() {
  static std::vector<std::function<void(const std::string&)>> listeners;
  return listeners;
}

// The token is the install's (the executable opens it with the data folder); listeners are a run's.
engine::StateRegistrar hostReset(engine::StateScope::Host, "Firebase messaging token", [] {
  std::lock_guard hold(M().lock);
  M().token.clear();
});
engine::StateRegistrar runReset(engine::StateScope::Run, "Firebase listeners", [] {
  {
    std::lock_guard hold(M().lock);
    M().tokenListeners.clear();
    M().messageListeners.clear();
  }
  LinkListeners().clear();
});

// Reads the setting afresh for each check, so a change shows in the next answer.
DependencyStatus CurrentStatus() {
  return engine::Settings::Get(FirebaseApp::kStartFailsSetting, false) ? DependencyStatus::UnavailableMissing
                                                                       : DependencyStatus::Available;
}

}  // namespace

std::string ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only for a value outside the enumerators. Leaving out a default case lets compilers
  // warn when a new enumerator is not handled.
  return "UnavailableOther";
}

void FirebaseApp::CheckDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // The status is worked out when the posted call runs, not when the check is requested.
  engine::MainThreadDispatcher::Post([done = std::move(done)] {
    if (done) done(CurrentStatus());
  });
}

void FirebaseApp::FixDependenciesAsync(std::function<void()> done) {
  // Nothing on a desktop can be fixed: a missing dependency stays missing.
  engine::MainThreadDispatcher::Post([done = std::move(done)] {
    // Carries no result, so the caller has to check the dependencies again to learn the status.
    if (done) done();
  });
}

const FirebaseApp::App& FirebaseApp::DefaultInstance() {
  static const App app;
  return app;
}

void Analytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
  AnalyticsStore::LogEvent(AnalyticsService::Firebase, name, parameters);
}

void Analytics::SetUserProperty(std::string_view name, std::optional<std::string_view> value) {
  AnalyticsStore::SetUserProperty(AnalyticsService::Firebase, name, value);
}

void Analytics::SetUserId(std::string_view userId) {
  AnalyticsStore::SetUserProperty(AnalyticsService::Firebase, "user_id", userId);
}

void Messaging::Open(const std::filesystem::path& dataDir) {
  // Obtained before locking, so the mutex is not held during file work.
  const std::string token = KeptInstallId(dataDir / kTokenFileName, kTokenBytes, "Firebase messaging");
  std::lock_guard hold(M().lock);
  M().token = token;
}

void Messaging::Close() {
  std::lock_guard hold(M().lock);
  M().token.clear();
}

void Messaging::AddTokenReceived(std::function<void(const std::string&)> listener) {
  {
    std::lock_guard hold(M().lock);
    // Covers a listener added while no token is loaded. The new token is kept in memory only, and
    // later listeners get the same one because it is no longer empty.
    if (M().token.empty()) M().token = RandomHex(kTokenBytes);
    // Stores a copy, because the original is moved into the posted call below.
    M().tokenListeners.push_back(listener);
  }
  engine::MainThreadDispatcher::Post([listener = std::move(listener)] {
    std::string token;
    {
      // Reads the token at delivery, so an Open in between is seen. The inner scope frees the lock
      // before the listener runs, which may then add another listener.
      std::lock_guard hold(M().lock);
      token = M().token;
    }
    if (listener) listener(token);
  });
}

void Messaging::AddMessageReceived(std::function<void(const std::string&)> listener) {
  std::lock_guard hold(M().lock);
  M().messageListeners.push_back(std::move(listener));
}

void DynamicLinks::AddLinkReceived(std::function<void(const std::string&)> listener) {
  LinkListeners().push_back(listener);
  const std::string link = engine::Settings::Get(kLinkSetting, "");
  if (link.empty()) return;
  // Posts only to the listener being added, with the link as it was set at that moment; listeners
  // added earlier are not called again.
  engine::MainThreadDispatcher::Post([listener = std::move(listener), link] {
    if (listener) listener(link);
  });
}

}  // namespace platform::firebase
