#pragma once
// Our stand-in for the AppsFlyer attribution SDK: an install id of its own (the "afid", kept in
// "appsflyer_id" in the data folder), events into the analytics store under the service
// "appsflyer", and the install's conversion data from the maker's server
// (server_url + "/attribution/conversion?afid=ID") handed to the conversion listener once the SDK
// starts. Listener calls arrive on the main thread, never inside the call that causes them.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace platform::attribution {

// What the SDK calls with attribution data (JSON text) or an error.
class IAppsFlyerConversionData {
 public:
  virtual ~IAppsFlyerConversionData() = default;
  virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
  virtual void onConversionDataFail(const std::string& error) = 0;
  virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
  virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class AppsFlyer {
 public:
  static constexpr const char* kIdFileName = "appsflyer_id";
  static constexpr const char* kConversionPath = "/attribution/conversion?afid=";
  // A desktop is never opened through a deep link; this setting names one that the SDK then
  // receives once it starts, as app-open attribution data.
  static constexpr const char* kDeepLinkSetting = "appsflyer_deep_link";
  // Conversion data larger than this is refused.
  static constexpr size_t kMaxDataBytes = 64 * 1024;
  static constexpr size_t kMaxEntries = 200;

  AppsFlyer() = delete;

  // Reads (or makes) the install id; without a data folder the SDK has no id ("default").
  static void Open(const std::filesystem::path& dataDir);
  static void Close();

  static void setIsDebug(bool isDebug);
  // `listener` (optional, not owned) must outlive the run, or be taken back with initSDK again.
  static void initSDK(std::string_view devKey, std::string_view appId, IAppsFlyerConversionData* listener);
  // Starts the SDK once a run: asks the server for this install's conversion data and hands the
  // answer to the listener (404 and every failure go to onConversionDataFail), and hands on the
  // deep link of the setting, if any.
  static void startSDK();
  // The listener is going away: nothing more is delivered to it.
  static void RemoveListener(IAppsFlyerConversionData* listener);
  static bool isStarted();

  static void sendEvent(std::string_view eventName, const std::map<std::string, std::string>& eventValues);
  static void setCustomerUserId(std::string_view id);
  static void updateServerUninstallToken(std::string_view token);
  // The messaging token for uninstall tracking has been handed over (it stays inside the SDK).
  static bool hasUninstallToken();
  // The install id, or empty before Open.
  static std::string getAppsFlyerId();
  // The SDK's own log, written only with debug logging on (the game always switches it off).
  static void AFLog(std::string_view methodName, std::string_view text);

  // The app was opened through a deep link: its query ("?a=1&b=2") goes to the listener as app-open
  // attribution data.
  static void OpenedWithLink(std::string_view url);

  // The SDK's helper: a JSON object of attribution data as key to the value's text (strings as they
  // are, numbers and booleans as their JSON text, null as absent). Anything else, or data past the
  // bounds above, gives an empty map and says why in `error`.
  static std::map<std::string, std::string> CallbackStringToDictionary(std::string_view json, std::string& error);
};

}  // namespace platform::attribution
