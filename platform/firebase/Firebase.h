#pragma once
// Our stand-ins for the Firebase services the game relies on: the start-up check of the SDK's
// dependencies, analytics (into the analytics store), messaging (a registration token of this
// install) and dynamic links. Completions arrive on the main thread, through the main-thread
// dispatcher, never inside the call that starts them.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/AnalyticsStore.h"

namespace platform::firebase {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
std::string ToString(DependencyStatus status);  // "Available", "UnavailableMissing", ...

// The SDK itself. On the desktop its dependencies are always there, unless the setting
// "firebase_start_fails" is true: then every check answers UnavailableMissing and fixing changes
// nothing, so the game's path without Firebase can be seen.
class FirebaseApp {
 public:
  static constexpr const char* kStartFailsSetting = "firebase_start_fails";

  FirebaseApp() = delete;
  static void CheckDependenciesAsync(std::function<void(DependencyStatus)> done);
  static void FixDependenciesAsync(std::function<void()> done);
  // The default app, made on first use; the services below need none of it on the desktop.
  struct App {
    std::string name = "[DEFAULT]";
  };
  static const App& DefaultInstance();
};

// Firebase Analytics: events, user properties and the user id, each a row of the analytics store
// under the service "firebase". The user id is the user property "user_id".
class Analytics {
 public:
  Analytics() = delete;
  static void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters);
  static void SetUserProperty(std::string_view name, std::optional<std::string_view> value);
  static void SetUserId(std::string_view userId);
};

// Firebase Messaging. The registration token is this install's, made once and kept in
// "firebase_messaging_token" in the data folder; a desktop receives no pushed messages.
class Messaging {
 public:
  static constexpr const char* kTokenFileName = "firebase_messaging_token";

  Messaging() = delete;
  // Reads (or makes) the token; without a data folder the token lasts for the run.
  static void Open(const std::filesystem::path& dataDir);
  static void Close();
  // The token is handed over once, on the main thread, soon after the first listener is added.
  static void AddTokenReceived(std::function<void(const std::string&)> listener);
  static void AddMessageReceived(std::function<void(const std::string&)> listener);
};

// Firebase Dynamic Links: the link the app was opened with. A desktop has none, unless the setting
// "firebase_dynamic_link" names one, which is then received once per launch.
class DynamicLinks {
 public:
  static constexpr const char* kLinkSetting = "firebase_dynamic_link";

  DynamicLinks() = delete;
  static void AddLinkReceived(std::function<void(const std::string& url)> listener);
};

}  // namespace platform::firebase
