#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "platform/attribution/AppsFlyer.h"

namespace engine {
struct Registrar;
}

// Another way to start AppsFlyer, with scene settings of its own, for scenes without
// SDKInitializer (a scene holding both would start AppsFlyer twice). Its conversion data go to
// analytics once per install, and it keeps no sources. The developer key is a secret, so it comes
// from the service settings (GameSDKSettings, the setting "appsflyer_dev_key"), never from the scene.
class AppsFlyersInitializer : public engine::Behaviour, public platform::attribution::IAppsFlyerConversionData {
 public:
  const std::string& appID() const { return _appID; }
  bool getConversionData() const { return _getConversionData; }

  void Start() override;
  void OnDestroy() override;

  void onConversionDataSuccess(const std::string& conversionData) override;
  void onConversionDataFail(const std::string& error) override;
  void onAppOpenAttribution(const std::string& attributionData) override;
  void onAppOpenAttributionFailure(const std::string& error) override;

 private:
  static engine::Registrar _content;  // registers the private authored fields
  std::string _appID;
  std::string _uWPAppID;
  bool _isDebug = false;
  bool _getConversionData = true;
};
