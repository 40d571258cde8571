/*
 * Starts AppsFlyer from a scene component and forwards the attribution data it delivers to
 * analytics. Start loads the service settings, initialises the SDK with this object as listener
 * when conversion data are wanted, and then starts it; OnDestroy withdraws the listener. The
 * success callbacks parse their JSON text through attribution_data::Entries and send the result as
 * one event, while the failure callbacks just log.
 */
#include "game/startup/AppsFlyersInitializer.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "game/ads/GameSDKSettings.h"
#include "game/services/GameAnalytics.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/startup/AttributionData.h"

using platform::attribution::AppsFlyer;

// A member, so the registration reaches the private authored fields.
engine::Registrar AppsFlyersInitializer::_content([] {
  engine::RegisterComponent<AppsFlyersInitializer>("AppsFlyersInitializer")
      .Field("appID", &AppsFlyersInitializer::_appID)
      .Field("UWPAppID", &AppsFlyersInitializer::_uWPAppID)
      .Field("isDebug", &AppsFlyersInitializer::_isDebug)
      .Field("getConversionData", &AppsFlyersInitializer::_getConversionData);
});

void AppsFlyersInitializer::Start() {
  engine::Log::Info("AppsFlyer Init");
  AppsFlyer::setIsDebug(false);
  GameSDKSettings::Load();
  // Load has to come first, since it supplies the key read here. A null listener means no
  // conversion data are asked for.
  AppsFlyer::initSDK(GameSDKSettings::appsflyerKey, _appID, _getConversionData ? this : nullptr);
  AppsFlyer::startSDK();
}

// Start handed the SDK a raw pointer to this object, which must not outlive it.
void AppsFlyersInitializer::OnDestroy() { AppsFlyer::RemoveListener(this); }

void AppsFlyersInitializer::onConversionDataSuccess(const std::string& conversionData) {
  AppsFlyer::AFLog("didReceiveConversionData", conversionData);
  if (conversionData.empty()) return;
  const auto entries = attribution_data::Entries(conversionData, "conversionData ");
  if (!entries) return;
  // Once per install.
  if (SDKPlayerPrefs::GetInt(attribution_data::kHasSentConversionData, 0) != 0) return;
  // SDKInitializer::checkGetSourceDone reads the same stored flag. Text that was empty or refused
  // returns earlier, so it does not use up the one report.
  SDKPlayerPrefs::SetInt(attribution_data::kHasSentConversionData, 1);
  engine::Log::Info("AppsFlyers send_conversion_data ");
  GameAnalytics::LogEventFirebase("appsflyer_conversion_data", *entries);
}

void AppsFlyersInitializer::onConversionDataFail(const std::string& error) {
  AppsFlyer::AFLog("didReceiveConversionDataWithError", error);
}

// No stored flag guards this event: it goes out for each delivery that parses.
void AppsFlyersInitializer::onAppOpenAttribution(const std::string& attributionData) {
  AppsFlyer::AFLog("onAppOpenAttribution", attributionData);
  if (attributionData.empty()) return;
  if (const auto entries = attribution_data::Entries(attributionData, "attributionData "))
    GameAnalytics::LogEventFirebase("appsflyer_attribution_data", *entries);
}

void AppsFlyersInitializer::onAppOpenAttributionFailure(const std::string& error) {
  AppsFlyer::AFLog("onAppOpenAttributionFailure", error);
}
