#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/startup/ThirdPartySDK.h"
#include "platform/attribution/AppsFlyer.h"
#include "platform/firebase/Firebase.h"

namespace engine {
struct Registrar;
}

// Brings the outside services up when the main scene starts: Firebase on its own (analytics,
// remote config, dynamic links, messaging), and a chain a fifth of a second apart: AppsFlyer at
// 0.1 s, the maker's game services at 0.3 s, the ad networks at 0.5 s, then the session bookkeeping
// at 0.7 s. The chain does not wait for Firebase. It also takes AppsFlyer's install-attribution
// data: reported to analytics, and the install's campaign and media source kept once.
//
// The main scene holds this component only (not AppsFlyersInitializer as well), so AppsFlyer starts
// once.
class SDKInitializer : public engine::Behaviour, public platform::attribution::IAppsFlyerConversionData {
 public:
  static constexpr const char* MEDIA_SOURCE = "media_source";
  static constexpr const char* CAMPAIGN_SOURCE = "campaign_id";

  // AppsFlyer has been started (this run).
  static bool isAFinitialized();
  // The install's campaign source has been taken, from AppsFlyer data or a social deep link.
  static bool checkGetSourceDone();

  bool isFirebaseInitialized() const { return _isFirebaseInitialized; }
  bool getConversionData() const { return _getConversionData; }

  void Start() override;
  void OnDestroy() override;

  void InitializeFirebase();
  void InitializeAppsFlyers();
  void InitializeFirebaseComponents();
  // Counts the launch: session number, first-open time, engaged 24-hour periods since the first open
  // and launches in the current one.
  void SetupSessionTimeCount();

  void onConversionDataSuccess(const std::string& conversionData) override;
  void onConversionDataFail(const std::string& error) override;
  void onAppOpenAttribution(const std::string& attributionData) override;
  void onAppOpenAttributionFailure(const std::string& error) override;

 private:
  static engine::Registrar _content;  // registers the private authored fields

  engine::Coroutine NextSdkInit();
  void OnDependenciesChecked(platform::firebase::DependencyStatus status, bool afterFix);

  bool _getConversionData = true;
  // Carried for the SDK's settings; unused (AppsFlyer debug logging is always off).
  std::string _uWPAppID;
  bool _isAppsflyerDebug = false;

  bool _isFirebaseInitialized = false;
  std::vector<std::pair<ThirdPartySDK, std::function<void()>>> _sdkInitDic;
};
