/*
 * Starts the outside services along two independent paths and records the launch. Start begins
 * Firebase's asynchronous dependency check, then fills a list of start actions that the
 * NextSdkInit coroutine runs in order with pauses, ending with the session bookkeeping. AppsFlyer
 * later calls back into this object with attribution data, which goes to analytics and, once, into
 * the stored campaign and network source. Callbacks can arrive after the scene has changed, so the
 * Firebase ones hold a checked Ref and OnDestroy removes the AppsFlyer listener.
 */
#include "game/startup/SDKInitializer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Routine.h"
#include "game/ads/GameSDKSettings.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameAnalytics.h"
#include "game/services/RemoteConfigManager.h"
#include "game/services/SDKLogsPrefs.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/startup/AttributionData.h"
#include "game/startup/ServiceStarts.h"
#include "platform/firebase/Firebase.h"

using platform::attribution::AppsFlyer;
namespace firebase = platform::firebase;

namespace {

bool gIsAFinitialized = false;
// The flag lives outside the component, so it outlasts the scene and has to be cleared for each
// new run.
engine::StateRegistrar reset(engine::StateScope::Run, "SDKInitializer", [] { gIsAFinitialized = false; });

// The chain's waits: before the first step, and between steps.
const engine::WaitForSeconds kFirstStep(0.1f);
const engine::WaitForSeconds kBetweenSteps(0.2f);

}  // namespace

// A member, so the registration reaches the private authored fields.
engine::Registrar SDKInitializer::_content([] {
  engine::RegisterComponent<SDKInitializer>("SDKInitializer")
      .Field("getConversionData", &SDKInitializer::_getConversionData)
      .Field("UWPAppID", &SDKInitializer::_uWPAppID)
      .Field("isAppsflyerDebug", &SDKInitializer::_isAppsflyerDebug);
});

bool SDKInitializer::isAFinitialized() { return gIsAFinitialized; }

// Either stored flag is enough, and a missing one counts as 0.
bool SDKInitializer::checkGetSourceDone() {
  return SDKPlayerPrefs::GetInt(attribution_data::kHasSentConversionData, 0) == 1 ||
         SDKPlayerPrefs::GetInt(attribution_data::kHasSentFacebookDeeplink, 0) == 1;
}

void SDKInitializer::Start() {
  InitializeFirebase();
  // The list's order is the start order. Clearing it first keeps a repeated Start from queuing the
  // actions twice.
  _sdkInitDic.clear();
  _sdkInitDic.emplace_back(ThirdPartySDK::APPSFLYER, [this] { InitializeAppsFlyers(); });
  _sdkInitDic.emplace_back(ThirdPartySDK::CORVANE_SERVICES, [] { service_starts::StartGameServices(); });
  _sdkInitDic.emplace_back(ThirdPartySDK::BRINDLE_ADS_SERVICES, [] { service_starts::StartAdNetworks(); });
  StartCoroutine(NextSdkInit());
}

// InitializeAppsFlyers may have registered this object by raw pointer, so it is withdrawn before
// the object goes.
void SDKInitializer::OnDestroy() { AppsFlyer::RemoveListener(this); }

engine::Coroutine SDKInitializer::NextSdkInit() {
  co_await kFirstStep;
  // The loop keeps its place in _sdkInitDic across the waits, so the list must not change while
  // the chain is running.
  for (const auto& [sdk, action] : _sdkInitDic) {
    action();
    co_await kBetweenSteps;
  }
  SetupSessionTimeCount();
}

void SDKInitializer::InitializeFirebase() {
  engine::Log::Info("Firebase: InitializeFirebase");
  // The answer may come after this component is destroyed; the Ref shows that, where a captured
  // `this` would dangle.
  firebase::FirebaseApp::CheckDependenciesAsync(
      [self = engine::Ref<SDKInitializer>(this)](firebase::DependencyStatus status) {
        if (self) self->OnDependenciesChecked(status, /*afterFix=*/false);
      });
}

// Handles both checks, with `afterFix` telling them apart. A failed first check leads to one
// repair and a second check; a failed second check is logged and ends the attempt, so the two
// cannot loop for ever.
void SDKInitializer::OnDependenciesChecked(firebase::DependencyStatus status, bool afterFix) {
  if (status == firebase::DependencyStatus::Available) {
    InitializeFirebaseComponents();
    if (afterFix) engine::Log::Info("Firebase: Initialize Success");
    return;
  }
  if (afterFix) {
    engine::Log::Error("Could not resolve all Firebase dependencies: " + firebase::ToString(status));
    return;
  }
  firebase::FirebaseApp::FixDependenciesAsync([self = engine::Ref<SDKInitializer>(this)] {
    if (!self) return;
    // The repair's callback carries no result, so the status has to be asked for again.
    firebase::FirebaseApp::CheckDependenciesAsync(
        [again = engine::Ref<SDKInitializer>(self.Get())](firebase::DependencyStatus checked) {
          if (again) again->OnDependenciesChecked(checked, /*afterFix=*/true);
        });
  });
}

// Runs once the dependencies are available. The two services are told that Firebase is ready
// before remote config is initialised. The listeners added below capture nothing of this
// component, so they do not depend on its lifetime.
void SDKInitializer::InitializeFirebaseComponents() {
  _isFirebaseInitialized = true;
  GameAnalytics::SetIsFirebaseInitialized(true);
  RemoteConfigManager::SetIsFirebaseInitialized(true);
  firebase::FirebaseApp::DefaultInstance();
  RemoteConfigManager::InitializeRemoteConfig();
  firebase::DynamicLinks::AddLinkReceived([](const std::string& url) {
    engine::Log::Info("DynamicLinks_DynamicLinkReceived " + engine::Log::Address(url));
    // Links carry tokens in their queries: of the query only the source is logged.
    if (const size_t at = url.find("utm_source"); at != std::string::npos) {
      // The view starts at the parameter's name and ends before the next '&' or '#':
      // "?utm_source=abc&token=1" logs "utm_source=abc". With neither character present, the rest
      // of the link is taken.
      std::string_view source = std::string_view(url).substr(at);
      source = source.substr(0, source.find_first_of("&#"));
      engine::Log::Info("This user from source " + engine::Log::Excerpt(source, 200));
    }
  });
  // AppsFlyer uses the messaging token to measure uninstalls.
  firebase::Messaging::AddTokenReceived([](const std::string& token) { AppsFlyer::updateServerUninstallToken(token); });
  firebase::Messaging::AddMessageReceived([](const std::string&) {});
}

void SDKInitializer::InitializeAppsFlyers() {
  engine::Log::Info("AppsFlyer Init");
  AppsFlyer::setIsDebug(false);
  // The service settings are read again here: the chain starts AppsFlyer before the ad networks.
  GameSDKSettings::Load();
  // The key and app id come from the settings loaded just above. Passing null instead of this
  // object leaves the conversion callbacks unrequested.
  AppsFlyer::initSDK(GameSDKSettings::appsflyerKey, GameSDKSettings::appleAppId, _getConversionData ? this : nullptr);
  AppsFlyer::startSDK();
  gIsAFinitialized = true;
}

void SDKInitializer::SetupSessionTimeCount() {
  // The raised number is stored at once, and the login event and the user property below both
  // report this same value.
  const int session = SDKLogsPrefs::SessionID() + 1;
  SDKLogsPrefs::SetSessionID(session);
  if (SDKLogsPrefs::firstOpen()) {
    SDKLogsPrefs::SetFirstOpen(false);
    // Stored before the elapsed time is worked out below, so a first launch counts from its own
    // moment and gets day 0.
    SDKLogsPrefs::SetFirstOpenTime(engine::DateTime::UnbiasedNow());
    GameAnalytics::LogEventAppsFlyer("af_complete_registration", {});
    GameAnalytics::LogFirstAppVersion();
  } else {
    GameAnalytics::LogEventAppsFlyer("af_login", {{"session_id", std::to_string(session)}});
  }
  // Whole 24-hour periods since the first open, not calendar days.
  const double elapsed = engine::DateTime::UnbiasedNow().DaysSince(SDKLogsPrefs::firstOpenTime());
  // An open 50 hours after the first is 2.08 days and gives 2. Truncation goes toward zero, so
  // -0.5 gives 0. The clamp keeps the value within int, as converting a double outside that range
  // is undefined.
  const int days = static_cast<int>(std::clamp(std::trunc(elapsed), -1e9, 1e9));
  int today = SDKLogsPrefs::EngageTimeToday();
  // Launches in the same 24-hour period add to the count; a different period adds one engaged day
  // and restarts the count at 1. With 1 stored, a launch at 50 hours starts period 2 with count 1,
  // and one at 60 hours makes it 2.
  if (SDKLogsPrefs::DayFromInstall() == days) {
    ++today;
  } else {
    SDKLogsPrefs::SetEngageDay(SDKLogsPrefs::EngageDay() + 1);
    today = 1;
  }
  SDKLogsPrefs::SetEngageTimeToday(today);
  SDKLogsPrefs::SetDayFromInstall(days);
  // EngageDay is read again here to include the increment above. Session 5 in period 2 with 3
  // engaged days gives "ss5:dfi2:d3".
  GameAnalytics::LogFirebaseUserProperty("session_id",
                                         fmt::format("ss{}:dfi{}:d{}", session, days, SDKLogsPrefs::EngageDay()));
}

// Reports every delivery that parses, but takes the source from the first one that names a
// campaign, and only while checkGetSourceDone is false.
void SDKInitializer::onConversionDataSuccess(const std::string& conversionData) {
  AppsFlyer::AFLog("didReceiveConversionData", conversionData);
  if (conversionData.empty()) return;
  const auto read = attribution_data::Entries(conversionData, "conversionData ");
  if (!read) return;
  const std::vector<AnalyticsParameter>& entries = *read;
  engine::Log::Info("AppsFlyers send_conversion_data ");
  GameAnalytics::LogEventFirebase("appsflyer_conversion_data", entries);
  if (checkGetSourceDone()) return;
  const std::string* campaign = attribution_data::Find(entries, CAMPAIGN_SOURCE);
  // Leaving before the flag is set lets a later delivery still supply the campaign.
  if (!campaign) return;
  SDKPlayerPrefs::SetInt(attribution_data::kHasSentConversionData, 1);
  BrindlePlayerPrefs::SetCampaignSource(*campaign);
  GameAnalytics::LogFirebaseUserProperty("trafic_source", *campaign);
  // The media source is optional and is stored only along with a campaign. Both pointers lead into
  // `entries`, which lives to the end of the call.
  if (const std::string* media = attribution_data::Find(entries, MEDIA_SOURCE)) {
    BrindlePlayerPrefs::SetNetworkSource(*media);
    GameAnalytics::LogFirebaseUserProperty("network_source", *media);
  }
}

void SDKInitializer::onConversionDataFail(const std::string& error) {
  AppsFlyer::AFLog("didReceiveConversionDataWithError", error);
}

// Reports the opening link's data without touching the stored install source.
void SDKInitializer::onAppOpenAttribution(const std::string& attributionData) {
  AppsFlyer::AFLog("onAppOpenAttribution", attributionData);
  if (attributionData.empty()) return;
  if (const auto entries = attribution_data::Entries(attributionData, "attributionData "))
    GameAnalytics::LogEventFirebase("appsflyer_attribution_data", *entries);
}

void SDKInitializer::onAppOpenAttributionFailure(const std::string& error) {
  AppsFlyer::AFLog("onAppOpenAttributionFailure", error);
}
