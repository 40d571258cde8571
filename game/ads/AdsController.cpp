/*
 * Takes each ad request from the game through the eligibility rules and then through at most two
 * networks in order, and hands the outcome back later. A request first stores its continuations in
 * member slots. The network's report, or a refusal made here, empties those slots and posts the
 * stored call to the main-thread dispatcher. The networks must have been built by
 * InitAllAdsNetwork, and until then each request ends as a failure. The configuration mode picks
 * both the rules that are consulted and the place where the time of the last ad is kept, so the
 * two must stay in step.
 */
#include "game/ads/AdsController.h"

#include <algorithm>
#include <utility>

#include "engine/content/Registry.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Transform.h"
#include "engine/device/Reachability.h"
#include "engine/settings/Settings.h"
#include "game/ads/AdLog.h"
#include "game/ads/AudienceAdsManager.h"
#include "game/core/Extension.h"
#include "game/core/ExtensionClass.h"
#include "game/services/GameAnalytics.h"
#include "game/services/RemoteConfigManager.h"
#include "game/services/SDKLogsPrefs.h"
#include "game/services/SDKPlayerPrefs.h"
#include "platform/mediation/MediationSdk.h"

namespace {

// The quoted names are the keys under which content supplies these fields, so renaming a member
// must leave its text alone.
engine::Registrar reg([] {
  engine::RegisterComponent<AdsController>("AdsController")
      .Field("baseadsList", &AdsController::baseadsList)
      .Field("ShowBannerAfterInit", &AdsController::ShowBannerAfterInit)
      .Field("initNetworksAfterSeconds", &AdsController::initNetworksAfterSeconds);
  // Analytics records name the position of the latest request.
  GameAnalytics::SetLogPositionSource(&AdsController::getLogPositon);
});

AdsController::RunStats runStatsOfRun;

// These statics outlive any one controller, so they are cleared at the scope of a run; otherwise a
// new run would start with the old positions and counts.
engine::StateRegistrar resetStatics(engine::StateScope::Run, "AdsController", [] {
  AdsController::Instances = nullptr;
  AdsController::currentInterPosition = InterstitialPositionType::None;
  AdsController::currentRewardPosition = RewardedPositionType::None;
  runStatsOfRun = {};
});

// A static object whose constructor declares both settings during static initialisation, before
// any controller's Awake reads them.
struct Declarations {
  Declarations() {
    engine::Settings::Declare(AdsController::kConfigModeSetting, engine::Settings::Kind::Text);
    engine::Settings::Declare(AdsController::kBannerTopSetting, engine::Settings::Kind::Boolean);
  }
} declarations;

// Keys of values kept between sessions. The first records that the first-open delay has passed,
// and the other two hold the times that EvaluateShouldShow measures its gaps from. A changed key
// loses what players have already stored.
constexpr const char* kCanShowFromInstall = "interstitial_can_show_from_install";
constexpr const char* kInterstitialLastShown = "interstitial_last_shown";
constexpr const char* kRewardedLastShown = "rewarded_last_shown";

const char* FlagText(bool value) { return value ? "True" : "False"; }

// An unset setting reads as "server". Unknown text also ends in server mode, but with a warning
// that names where the setting came from.
GettingConfigMethod ConfigModeFromSettings() {
  const std::string mode = engine::Settings::Get(AdsController::kConfigModeSetting, "server");
  if (mode == "server") return GettingConfigMethod::SERVER_BRINDLE;
  if (mode == "remote_config") return GettingConfigMethod::REMOTE_CONFIG;
  engine::Log::WarningF("{}: expected \"server\" or \"remote_config\", not {}; using \"server\"",
                        engine::Settings::SourceOf(AdsController::kConfigModeSetting), engine::Log::Excerpt(mode));
  return GettingConfigMethod::SERVER_BRINDLE;
}

// Strips blanks, tabs and line ends from both ends: " {} \n" gives "{}". Text of blanks alone
// gives an empty string, which has to be handled first because there is no first character to cut
// from.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The action is taken by value, so the coroutine's own frame keeps it alive across the wait. A
// reference could dangle by the time the wait is over.
engine::Coroutine AfterSeconds(std::function<void()> action, float seconds) {
  co_await ExtensionClass::GetWaitForSeconds(seconds);
  action();
}

engine::Coroutine AtEndOfFrame(std::function<void()> action) {
  co_await engine::WaitForEndOfFrame{};
  action();
}

// The lambda may refer to `condition` because that parameter lives in the coroutine frame, which
// lasts as long as the wait does.
engine::Coroutine WhenTrue(std::function<void()> action, std::function<bool()> condition) {
  co_await engine::WaitUntil([&condition] { return condition(); });
  action();
}

}  // namespace

// A value without a name, such as 7 read as a position, comes out as its number "7", so a record
// still tells positions apart.
std::string ToString(RewardedPositionType position) {
  switch (position) {
    case RewardedPositionType::None: return "None";
    case RewardedPositionType::UnlockGun: return "UnlockGun";
  }
  return std::to_string(static_cast<int32_t>(position));
}

const AdsController::RunStats& AdsController::runStats() { return runStatsOfRun; }
void AdsController::NoteBannerShown() { runStatsOfRun.bannerShown = true; }

// A second controller disables itself, destroys its object and returns before touching Instances
// or reading settings, so the first one stays in charge.
void AdsController::Awake() {
  if (Instances && Instances.Get() != this) {
    SetEnabled(false);
    engine::Object::Destroy(gameObject());
    return;
  }
  Instances = this;
  loadConfigMode = ConfigModeFromSettings();
  hasBannerTop = engine::Settings::Get(kBannerTopSetting, false);
}

// A delay of 0 also goes through the timed routine. If the start-up chain calls InitAllAdsNetwork
// as well, whichever comes second does nothing.
void AdsController::Start() {
  if (initNetworksAfterSeconds >= 0)
    StartAction(
        *this, [this] { InitAllAdsNetwork(); }, initNetworksAfterSeconds);
}

// A network whose listener is some other object is left as it is; only links that point here are
// cut.
void AdsController::OnDestroy() {
  // The networks report to the controller; once it is gone they report to nobody.
  for (BaseAds* network : adsNetworkslList)
    if (network && network->adsListener == this) network->adsListener = nullptr;
}

// Only going to the background sets the flag, and resuming does not clear it. It waits for
// EvaluateShouldShow to use it up.
void AdsController::OnApplicationPause(bool paused) {
  if (paused) returnFromPauseGame = true;
}

// Start-up of the networks.

void AdsController::InitAllAdsNetwork() {
  // The flag is set before the names are asked for, so a repeated call cannot build the list twice
  // even while the answer is still outstanding.
  if (hasCallsdkInitialized) return;
  hasCallsdkInitialized = true;
  ReadNetworkNames([this](const std::vector<std::string>& names) { BuildNetworkList(names); });
}

// Hands the names of the wanted networks to `then`. Server mode passes the continuation on to the
// audience manager and leaves networkConfig alone. Remote-config mode calls it before returning,
// and fills networkConfig, whose delays the interstitial rules read later.
void AdsController::ReadNetworkNames(const std::function<void(const std::vector<std::string>&)>& then) {
  if (loadConfigMode == GettingConfigMethod::SERVER_BRINDLE) {
    AudienceAdsManager::Instance().InitMediation(then);
    return;
  }
  // The fallback is the default configuration written as JSON, so a missing remote value parses
  // back to the defaults.
  const std::string text = RemoteConfigManager::GetString("ads_config", AdsNetworksConfig{}.ToJson());
  networkConfig = AdsNetworksConfig{};
  if (Trimmed(text).empty()) {
    engine::Log::Info("Get networkConfig from remote null ");
  } else {
    try {
      networkConfig = AdsNetworksConfig::Parse(text);
      engine::Log::Info("Get networkConfig from remote: " + engine::Log::Excerpt(text, 600));
    } catch (const std::exception& e) {
      // Text that cannot be parsed is not fatal: the default rules and the default network list
      // are used, and start-up goes on.
      engine::Log::Warning(std::string("Get networkConfig from remote fail ") + e.what());
      networkConfig = AdsNetworksConfig{};
    }
  }
  then(networkConfig.adNetworks);
}

// Splits the scene's adapters into those that match a name and the rest, then starts the chosen
// ones. With adapters A, B, C and the single name of B, the list becomes B, A: B matched, and A is
// the first one left over. Matches keep the scene's order, not the order of the names.
void AdsController::BuildNetworkList(const std::vector<std::string>& names) {
  // Empty references go first, because the loops below dereference every entry.
  baseadsList.erase(std::remove_if(baseadsList.begin(), baseadsList.end(), [](const auto& a) { return !a; }),
                    baseadsList.end());
  for (auto& adapter : baseadsList)
    adapter->validated = std::any_of(names.begin(), names.end(),
                                     [&](const std::string& name) { return adapter->ValidateNetwork(name); });
  for (auto it = baseadsList.begin(); it != baseadsList.end();) {
    if ((*it)->validated) {
      // The list holds plain pointers and owns nothing. A matched adapter leaves baseadsList, so
      // what remains there afterwards are the candidates for backup.
      adsNetworkslList.push_back(it->Get());
      it = baseadsList.erase(it);
    } else {
      ++it;
    }
  }
  if (adsNetworkslList.empty() && baseadsList.empty()) {
    // Nothing to drive: an inert network, so that every request fails the usual way.
    engine::GameObject* empty = engine::GameObject::Create("emptyads", transform());
    adsNetworkslList.push_back(empty->AddComponent<BaseAds>());
  } else if (!baseadsList.empty()) {
    // One backup network after the matched ones; with no match, the scene's first adapter alone.
    baseadsList.front()->validated = true;
    // The backup is not erased from baseadsList, so it stands in both lists from here on.
    adsNetworkslList.push_back(baseadsList.front().Get());
  }
  // Starting comes after the list is complete, since a network that reports back makes InitBanner
  // look at every entry. The index k is the network's place in the waterfall.
  for (size_t k = 0; k < adsNetworkslList.size(); ++k) {
    BaseAds* network = adsNetworkslList[k];
    network->InitAdsNetWork(this);
    AdLog::ActivateAdList(network->GetSource(), static_cast<int>(k));
  }
  if (adsNetworkslList.size() == 1) adsNetworkslList.front()->SetUniqueAds(true);
  engine::Log::InfoF("InitAllAdsNetwork {}", adsNetworkslList.size());
}

// Interstitials.

void AdsController::ShowInterstitial(std::function<void()> interstitialClosedAction,
                                     InterstitialPositionType positionType) {
  // One action serves both outcomes. It is copied before the original is moved, as a moved-from
  // function could no longer be relied on.
  std::function<void()> failed = interstitialClosedAction;
  ShowInterstitial(std::move(failed), std::move(interstitialClosedAction), positionType);
}

// The continuations are stored before any check, because OnInterstitialFail takes them from the
// members; a refusal made here thus reaches the caller by the same delayed path as a network's
// report.
void AdsController::ShowInterstitial(std::function<void()> interstitialShowFailedAction,
                                     std::function<void()> interstitialClosedAction,
                                     InterstitialPositionType positionType) {
  engine::Log::Info("Show Inter at " + ToString(positionType));
  currentInterPosition = positionType;
  ++runStatsOfRun.interstitialsRequested;
  onRewardedClosed = nullptr;
  onRewaredShowFailed = nullptr;
  onInterstitialClosed = std::move(interstitialClosedAction);
  onInterstitialShowFailed = std::move(interstitialShowFailedAction);
  // The check comes before the networks are tried, so it uses up its one-time flags even when no
  // ad turns out to be ready.
  if (!CanShowInterstitial(positionType)) {
    OnInterstitialFail("AdsController Not met audience requirement");
    return;
  }
  // Refused requests have already returned, so this event counts only those that passed the rules.
  GameAnalytics::LogAdEvent(AdType::inter, AdRequestType::request, SOURCE);
  // No network in use yet counts as no ad ready, and nothing is asked to load.
  if (adsNetworkslList.empty()) {
    OnInterstitialFail("AdsController Has only one ads networks and it is not available");
    return;
  }
  if (adsNetworkslList[0]->ShowInterstitial()) return;
  // The load serves a later request. The present one does not wait for it and moves straight on to
  // the second network, or fails if there is none.
  adsNetworkslList[0]->LoadInterstitial();
  if (adsNetworkslList.size() == 1) {
    OnInterstitialFail("AdsController Has only one ads networks and it is not available");
    return;
  }
  if (adsNetworkslList[1]->ShowInterstitial()) return;
  adsNetworkslList[1]->LoadInterstitial();
  OnInterstitialFail("AdsController Seconds Ads not available");
}

void AdsController::OnInterstitialSuccess(const std::string& source) {
  engine::Log::Info("OnInterstitialSuccess " + source);
  GameAnalytics::LogLastAdShow(ToString(currentInterPosition));
  ++runStatsOfRun.interstitialsShown;
  // The outcome belongs to the request pending now: taking its continuation here keeps "exactly once"
  // true even when another request replaces the pending one within the 88 ms.
  std::function<void()> closed = std::exchange(onInterstitialClosed, nullptr);
  onInterstitialShowFailed = nullptr;
  // The callback travels inside the posted action instead of being read from the member later, so
  // it belongs to this ad whatever is requested in the meantime.
  InvokeEventLater([message = source + " Interstitial Close Success", closed = std::move(closed)] {
    AdLog::DisplayToast(message);
    if (closed) closed();
  });
  // The time is stored at once, not after the delay, so a check made inside the closed callback
  // already sees this ad. Each mode writes where its own rules look.
  if (loadConfigMode == GettingConfigMethod::REMOTE_CONFIG)
    SDKPlayerPrefs::SetDateTime(kInterstitialLastShown, engine::DateTime::UnbiasedNow());
  else
    AudienceAdsManager::Instance().lastTimeWatchInterstitial = Extension::UnbiasedTimeStamp();
}

// Both slots are emptied before the delayed call is posted, so a second report for the same
// request finds nothing to run.
void AdsController::OnInterstitialFail(const std::string& source) {
  engine::Log::Info("OnInterstitialFail " + source);
  std::function<void()> failed = std::exchange(onInterstitialShowFailed, nullptr);
  onInterstitialClosed = nullptr;
  InvokeEventLater([source, failed = std::move(failed)] {
    AdLog::DisplayToast(source);
    if (failed) failed();
  });
}

void AdsController::OnInterstitialLoadFail(const std::string& source) {
  engine::Log::Info("OnInterstitialLoadFail " + source);
}

// Rewarded videos.

void AdsController::ShowRewardedVideo(std::function<void(bool)> rewardedClosedAction,
                                      RewardedPositionType positionType) {
  // The empty failure action makes a failed request end silently for the caller, apart from the
  // toast.
  ShowRewardedVideo([] {}, std::move(rewardedClosedAction), positionType);
}

void AdsController::ShowRewardedVideo(std::function<void()> rewardedShowFailedAction,
                                      std::function<void(bool)> rewardedClosedAction,
                                      RewardedPositionType positionType) {
  engine::Log::Info("Show Rewarded Video in Ads Controller");
  currentRewardPosition = positionType;
  ++runStatsOfRun.rewardedRequested;
  onInterstitialClosed = nullptr;
  onInterstitialShowFailed = nullptr;
  onRewardedClosed = std::move(rewardedClosedAction);
  onRewaredShowFailed = std::move(rewardedShowFailedAction);
  // Unlike an interstitial, a rewarded request is logged before any check, so requests made
  // offline are counted too. No gap or first-open rule applies to it.
  GameAnalytics::LogAdEvent(AdType::videorewarded, AdRequestType::request, SOURCE);
  if (!engine::Reachability::isInternetReachable()) {
    engine::Log::Error("Check internet connection!");
    OnRewardedAdsFail("AdsController_Check internet connection!");
    return;
  }
  if (adsNetworkslList.empty()) {
    OnRewardedAdsFail("AdsController_First Network No Ad");
    return;
  }
  // A network that answers true has taken the request over and reports its outcome through the
  // listener methods; a false answer sends the request down the waterfall.
  if (adsNetworkslList[0]->ShowRewadedVideo()) return;
  adsNetworkslList[0]->LoadRewadedVideo();
  if (adsNetworkslList.size() == 1) {
    OnRewardedAdsFail("AdsController_First Network No Ad");
    return;
  }
  if (adsNetworkslList[1]->ShowRewadedVideo()) return;
  adsNetworkslList[1]->LoadRewadedVideo();
  OnRewardedAdsFail("AdsController_Second Network No Ad");
}

// A video closed early counts like a finished one for the gap that follows: the flag and the time
// are set either way. Only the earned count and the value given to the callback depend on
// gotRewarded.
void AdsController::OnRewardedAdsClose(const std::string& source, bool gotRewarded) {
  engine::Log::Info("OnRewardedAdsClose " + source + " gotRewarded " + FlagText(gotRewarded));
  GameAnalytics::LogLastAdShow(ToString(currentRewardPosition));
  lastAdsShowingWasRewarded = true;
  if (gotRewarded) ++runStatsOfRun.rewardedEarned;
  std::function<void(bool)> closed = std::exchange(onRewardedClosed, nullptr);
  onRewaredShowFailed = nullptr;
  InvokeEventLater(
      [message = source + " gotRewarded " + FlagText(gotRewarded), closed = std::move(closed), gotRewarded] {
        AdLog::DisplayToast(message);
        if (closed) closed(gotRewarded);
      });
  if (loadConfigMode == GettingConfigMethod::REMOTE_CONFIG)
    SDKPlayerPrefs::SetDateTime(kRewardedLastShown, engine::DateTime::UnbiasedNow());
  else
    AudienceAdsManager::Instance().lastTimeWatchReward = Extension::UnbiasedTimeStamp();
}

void AdsController::OnRewardedAdsFail(const std::string& error) {
  engine::Log::Info("OnRewardedAdsFail " + error);
  std::function<void()> failed = std::exchange(onRewaredShowFailed, nullptr);
  onRewardedClosed = nullptr;
  InvokeEventLater([error, failed = std::move(failed)] {
    AdLog::DisplayToast(error);
    if (failed) failed();
  });
}

void AdsController::OnRewardedAdsLoadFail(const std::string& source) {
  engine::Log::Info("OnRewardedAdsLoadFail " + source);
}

// Banners.

void AdsController::OnAllSdkInitalized(const std::string&) { InitBanner(); }

// May be called once for each network that reports. All calls but those made when every network
// has started return without effect, and the first network in the list is then asked for the
// banner.
void AdsController::InitBanner() {
  if (adsNetworkslList.empty()) return;
  if (!std::all_of(adsNetworkslList.begin(), adsNetworkslList.end(), [](BaseAds* n) { return n->sdkInitialized; }))
    return;
  CallBanner(adsNetworkslList[0]->GetSource());
}

// The source text is matched through ValidateNetwork, and the first match alone gets the call.
// With no match nothing happens.
void AdsController::CallBanner(const std::string& source) {
  for (BaseAds* network : adsNetworkslList)
    if (network->ValidateNetwork(source)) {
      network->InitBanner(ShowBannerAfterInit);
      return;
    }
}

// One retry in the controller's lifetime: the first failure, from whichever network, moves the
// banner to the second one. The flag is set even when there is no second network, so later
// failures end at the log line.
void AdsController::OnBannerLoadFail(const std::string& source) {
  engine::Log::Info("OnBannerLoadFail " + source);
  if (recallBanner) return;
  recallBanner = true;
  if (adsNetworkslList.size() >= 2) CallBanner(adsNetworkslList[1]->GetSource());
}

void AdsController::ShowBanner(bool visible) {
  for (BaseAds* network : adsNetworkslList) {
    engine::Log::InfoF("Hai isShow {}", FlagText(network->isBannerLoaded));
    network->ShowBanner(visible);
  }
}

// The loaded flag decides, not whether the banner is visible now, so hiding an already hidden
// banner passes the call on again.
void AdsController::TurnOffBanner() {
  if (IsShowBanner()) ShowBanner(false);
}

// The search stops at the first network that says yes, so those after it are not asked and do not
// refresh their record.
bool AdsController::IsInterstitialAvailable() {
  return std::any_of(adsNetworkslList.begin(), adsNetworkslList.end(),
                     [](BaseAds* n) { return n->IsInterstitialAvailable(); });
}

bool AdsController::IsRewardedVideoAvailable() {
  return std::any_of(adsNetworkslList.begin(), adsNetworkslList.end(),
                     [](BaseAds* n) { return n->IsRewardedVideoAvailable(); });
}

bool AdsController::IsShowBanner() const {
  return std::any_of(adsNetworkslList.begin(), adsNetworkslList.end(), [](BaseAds* n) { return n->isBannerLoaded; });
}

float AdsController::BannerHeightBottom() {
  return mediation::MediationSdk::Current().VisibleBannerHeight(mediation::BannerPosition::BottomCenter);
}

float AdsController::BannerHeightTop() {
  return mediation::MediationSdk::Current().VisibleBannerHeight(mediation::BannerPosition::TopCenter);
}

// The interstitial rules.

bool AdsController::CanShowInterstitial(InterstitialPositionType positionType) {
  return EvaluateInterstitial(positionType, true).allowed;
}

InterstitialVerdict AdsController::CheckInterstitial(InterstitialPositionType positionType) const {
  // A preview writes nothing, so it may run on a const controller.
  return const_cast<AdsController*>(this)->EvaluateInterstitial(positionType, false);
}

// Lack of internet is tested first and refuses in both modes. In remote-config mode the first-open
// delay must be over before the gaps are looked at, so flags that EvaluateShouldShow would clear
// survive a refusal by the delay.
InterstitialVerdict AdsController::EvaluateInterstitial(InterstitialPositionType positionType, bool apply) {
  if (!engine::Reachability::isInternetReachable()) {
    if (apply) engine::Log::Error("Check internet connection!");
    return {false, "no internet", 0};
  }
  if (loadConfigMode == GettingConfigMethod::REMOTE_CONFIG) {
    InterstitialVerdict firstOpen = EvaluateFirstOpen(apply);
    return firstOpen.allowed ? EvaluateShouldShow(apply) : firstOpen;
  }
  AudienceAdsManager& store = AudienceAdsManager::Instance();
  if (apply) {
    const bool allowed = store.CheckShowInterstitial(positionType);
    // The check has started the clocks; the preview now gives its reason without a second change.
    InterstitialVerdict verdict = store.PreviewShowInterstitial(positionType);
    // The answer of the real check wins. Because that check may have started clocks, the preview
    // made after it could name a rule that did not hold the ad back, so the rule text is replaced
    // when the ad is allowed.
    verdict.allowed = allowed;
    if (allowed) verdict.rule = "allowed";
    return verdict;
  }
  return store.PreviewShowInterstitial(positionType);
}

bool AdsController::CanShowInterFromFirstOpen() { return EvaluateFirstOpen(true).allowed; }
bool AdsController::ShouldShowInterstitial() { return EvaluateShouldShow(true).allowed; }

// Once passed, the delay stays passed: the stored flag answers before any time is computed. With a
// delay of 60 and 45 seconds gone, the verdict is a refusal with 15 seconds left; at exactly 60 it
// still refuses, with 0 left.
InterstitialVerdict AdsController::EvaluateFirstOpen(bool apply) {
  const bool passedOnce = apply ? SDKPlayerPrefs::GetBoolean(kCanShowFromInstall, false)
                                : SDKPlayerPrefs::GetInt(kCanShowFromInstall, 0) == 1;
  if (passedOnce) return {true, "allowed", 0};
  const double delay = networkConfig.delayToFirstInter;
  double seconds = engine::DateTime::UnbiasedNow().SecondsSince(SDKLogsPrefs::firstOpenTime());
  // A first-open time ahead of the clock would give a negative age and a very long wait, so it is
  // treated as one second past the delay.
  if (seconds < 0) seconds = delay + 1;
  const bool passed = seconds > delay;
  if (apply) SDKPlayerPrefs::SetBoolean(kCanShowFromInstall, passed);
  if (passed) return {true, "allowed", 0};
  return {false, "first open delay", delay - seconds};
}

// Picks one gap and measures it from one stored time. The rewarded case is tested before the
// return from the background, so after a video the first real check uses the rewarded gap and
// leaves returnFromPauseGame set for a later one.
InterstitialVerdict AdsController::EvaluateShouldShow(bool apply) {
  double gap = networkConfig.interInterval;
  const char* key = kInterstitialLastShown;
  const char* rule = "interstitial gap";
  if (lastAdsShowingWasRewarded) {
    // The special gap counts for the first check after a rewarded video only, whatever it answers.
    if (apply) lastAdsShowingWasRewarded = false;
    gap = networkConfig.interDelayAfterRewarded;
    key = kRewardedLastShown;
    rule = "rewarded gap";
  } else if (returnFromPauseGame && AudienceAdsManager::Instance().CheckCanShowPauseAds()) {
    // A return from the background skips the gap altogether, once. If the audience manager does
    // not permit such ads, the flag stays set and the ordinary gap is used.
    if (apply) returnFromPauseGame = false;
    return {true, "back from the background", 0};
  }
  const engine::DateTime now = engine::DateTime::UnbiasedNow();
  // With nothing stored, the last ad counts as a day old, 86400 seconds, so any shorter gap is
  // already over. For a stored time 20 seconds back and a gap of 30, the refusal reports 10
  // seconds left.
  const engine::DateTime dayAgo = now.AddDays(-1);
  double seconds = now.SecondsSince(SDKPlayerPrefs::GetDateTime(key, dayAgo));
  if (seconds < 0) {
    // The stored time lies ahead: the clock went back. It must not hold interstitials back for good.
    if (apply) SDKPlayerPrefs::SetDateTime(key, dayAgo);
    seconds = gap + 1;
  }
  if (seconds > gap) return {true, "allowed", 0};
  return {false, rule, gap - seconds};
}

// Analytics and timed routines.

std::string AdsController::getLogPositon(AdType adType) {
  switch (adType) {
    case AdType::inter: return ToString(currentInterPosition);
    case AdType::videorewarded: return ToString(currentRewardPosition);
    default: return "others";
  }
}

// The routine runs on `on`, not on the controller, so its life is tied to the component that asked
// for it.
engine::RoutineHandle AdsController::StartAction(engine::Behaviour& on, std::function<void()> action, float timeDelay) {
  return on.StartCoroutine(AfterSeconds(std::move(action), timeDelay));
}

engine::RoutineHandle AdsController::StartActionAtEndOfFrame(engine::Behaviour& on, std::function<void()> action) {
  return on.StartCoroutine(AtEndOfFrame(std::move(action)));
}

engine::RoutineHandle AdsController::StartAction(engine::Behaviour& on, std::function<void()> action,
                                                 std::function<bool()> condition) {
  return on.StartCoroutine(WhenTrue(std::move(action), std::move(condition)));
}

// The action goes to the dispatcher and not into a coroutine, so it does not depend on the
// controller still being there. Actions posted here therefore carry what they need by value.
void AdsController::InvokeEventLater(std::function<void()> action) {
  engine::MainThreadDispatcher::PostAfter(kCallbackDelaySeconds, std::move(action));
}
