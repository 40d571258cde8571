/*
 * Drives three kinds of ad through one mediation SDK and turns its callbacks into listener calls
 * and analytics records. InitAdsNetWork() copies the ids and starts the SDK; on completion
 * GenerateAdsType() sets up rewarded videos and then interstitials, and each setup requests a
 * first ad. After that both kinds keep themselves supplied, as a failed load, a failed display or
 * a dismissal schedules the next load. Banners start separately, with InitBanner(). The loading
 * and showing flags keep requests from overlapping, so a callback must clear its flag before the
 * scheduled load runs.
 */
#include "game/ads/MaxInstances.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/ads/AdsController.h"
#include "game/ads/GameSDKSettings.h"
#include "game/ads/IAdsListener.h"
#include "game/core/ExtensionClass.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameAnalytics.h"
#include "platform/mediation/MediationSdk.h"

namespace {

engine::Registrar reg([] { engine::RegisterComponent<MaxInstances>("MaxInstances"); });

using mediation::AdInfo;
using mediation::ErrorInfo;
using mediation::MediationSdk;

// The pause between the end of a full-screen ad, shown or failed to show, and the request for its
// successor.
constexpr float kReloadAfterShowSeconds = 0.2f;

MediationSdk& Sdk() { return MediationSdk::Current(); }

}  // namespace

// Callers raise their counter before asking, so the shortest wait in use is 2 s and not the 1 s of
// attempt 0. The cap on the exponent holds attempt 7 at 64 s, where it would otherwise give 128 s.
float MaxInstances::RetryDelaySeconds(int attempt) { return std::pow(2.0f, static_cast<float>(std::min(6, attempt))); }

bool MaxInstances::ValidateNetwork(const std::string& sourceCode) {
  const bool result = SameNetworkName(sourceCode, SOURCE);
  engine::Log::InfoF(" ValidateNetwork {} {}", sourceCode, result ? "True" : "False");
  return result;
}

void MaxInstances::InitAdsNetWork(IAdsListener* listener) {
  BaseAds::InitAdsNetWork(listener);
  engine::Log::Info("InitAdsNetWork maxapplovin");
  // The ids must be in the members before the SDK starts, because the ads requested on its
  // completion are loaded with them. The SDK key and the user id are likewise handed over ahead of
  // InitializeSdk().
  GameSDKSettings::Load();
  MaxSdkKey = GameSDKSettings::MaxSdkKey;
  RewardedAdUnitId = GameSDKSettings::MAXRewardedAdUnitId;
  InterstitialAdUnitId = GameSDKSettings::MAXInterstitialAdUnitId;
  BannerAdUnitId = GameSDKSettings::MAXBannerAdUnitId;
  BannerAdUnitId2 = GameSDKSettings::MAXBannerAdUnitId2;
  Sdk().SetSdkKey(MaxSdkKey);
  // A player id of -1 is not passed on, and the SDK then starts without a user id from here.
  if (const int playerId = BrindlePlayerPrefs::PlayerId(); playerId != -1) Sdk().SetUserId(std::to_string(playerId));
  // The callback can arrive long after this call, when the adapter may be gone. It therefore holds
  // a Ref and tests it before use; the ad callbacks registered further down do the same.
  engine::Ref<MaxInstances> self(this);
  Sdk().InitializeSdk([self] {
    if (!self) return;
    engine::Log::Info("MAX SDK Initialized");
    self->StartCoroutine(self->GenerateAdsType());
    // Set before the listener is told, so that a listener looking at the flag during the call
    // finds the network started.
    self->sdkInitialized = true;
    if (self->adsListener) self->adsListener->OnAllSdkInitalized(SOURCE);
  });
}

// The gap spaces out the two first load requests: the rewarded video is asked for at once, the
// interstitial 0.2 s later.
engine::Coroutine MaxInstances::GenerateAdsType() {
  InitRewadedVideo();
  co_await ExtensionClass::GetWaitForSeconds(0.2f);
  InitInterstitial();
}

// SOURCE names the mediator, while ad.networkName names the network behind this ad. The currency
// is fixed, so ad.revenue is taken to be in US dollars.
void MaxInstances::RecordRevenue(const AdInfo& ad, AdType adType) {
  engine::Log::Info("ad_platform " + ad.Description());
  GameAnalytics::LogAdRevenue(ad.adUnitIdentifier, SOURCE, ad.networkName, adType, AdRequestType::impression,
                              ad.revenue, ad.placement, "", "USD");
}

// Interstitials.

void MaxInstances::InitInterstitial() {
  if (isInterstitialInitialized) return;
  engine::Ref<MaxInstances> self(this);
  mediation::InterstitialCallbacks callbacks;
  callbacks.onLoaded = [self](const std::string&, const AdInfo&) {
    if (self) self->OnInterstitialLoadedEvent();
  };
  callbacks.onLoadFailed = [self](const std::string&, const ErrorInfo& error) {
    if (self) self->OnInterstitialFailedEvent(error);
  };
  callbacks.onDisplayFailed = [self](const std::string&, const ErrorInfo& error, const AdInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk Interstitial failed to display with error code: " +
                      std::string(mediation::ToString(error.code)));
    // LoadInterstitial() refuses while this flag is set, so leaving it set here would make the
    // reload below do nothing.
    self->isShowInterstitial = false;
    if (self->adsListener) self->adsListener->OnInterstitialFail("maxapplovin InterstitialAdShowFailed");
    AdsController::StartAction(
        *self, [self] { self->LoadInterstitial(); }, kReloadAfterShowSeconds);
  };
  callbacks.onHidden = [self](const std::string&, const AdInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk Interstitial dismissed");
    self->isShowInterstitial = false;
    if (self->adsListener) self->adsListener->OnInterstitialSuccess(SOURCE);
    AdsController::StartAction(
        *self, [self] { self->LoadInterstitial(); }, kReloadAfterShowSeconds);
  };
  callbacks.onRevenuePaid = [self](const std::string&, const AdInfo& ad) {
    if (!self) return;
    engine::Log::Info("MaxSdk Interstitial revenue paid");
    self->RecordRevenue(ad, AdType::inter);
  };
  callbacks.onDisplayed = [self](const std::string&, const AdInfo&) {
    if (!self) return;
    // The flag follows the SDK's display event and not the ShowInterstitial() call, so it is still
    // false between the two.
    self->isShowInterstitial = true;
    GameAnalytics::LogAdEvent(AdType::inter, AdRequestType::show, SOURCE);
  };
  Sdk().AddInterstitialCallbacks(std::move(callbacks));
  // Must be set before the load: LoadInterstitial() calls InitInterstitial() while the flag is
  // false, and the two would otherwise call each other without end.
  isInterstitialInitialized = true;
  LoadInterstitial();
}

// Requests an interstitial unless one is on screen, being loaded or ready. When called before the
// callbacks are registered it hands over to InitInterstitial(), which registers them and then
// comes back here for the actual request.
void MaxInstances::LoadInterstitial() {
  if (!isInterstitialInitialized) {
    InitInterstitial();
    return;
  }
  if (isShowInterstitial) {
    engine::Log::Info("LoadInterstitial Fail isShowInterstitial");
    return;
  }
  if (isInterstitialLoading) {
    engine::Log::Info("LoadInterstitial Fail isInterstitialLoading");
    return;
  }
  if (IsInterstitialAvailable()) {
    engine::Log::Info("LoadInterstitial Fail IsInterstitialAvailable");
    return;
  }
  engine::Log::Info("LoadInterstitial maxapplovin");
  Sdk().LoadInterstitial(InterstitialAdUnitId);
  isInterstitialLoading = true;
  GameAnalytics::LogAdEvent(AdType::inter, AdRequestType::load, SOURCE);
}

// Asks the SDK on every call; isInterstitialLoaded merely keeps the last answer and can be out of
// date when read directly.
bool MaxInstances::IsInterstitialAvailable() {
  isInterstitialLoaded = Sdk().IsInterstitialReady(InterstitialAdUnitId);
  return isInterstitialLoaded;
}

// True means that the display was requested, not that the ad appeared; the listener learns the
// outcome from the hidden or display-failed callback. On false the listener is not called, so the
// caller has to act on the result.
bool MaxInstances::ShowInterstitial() {
  if (IsInterstitialAvailable()) {
    Sdk().ShowInterstitial(InterstitialAdUnitId);
    return true;
  }
  engine::Log::Info("Inter is Not Ready maxapplovin");
  return false;
}

void MaxInstances::OnInterstitialLoadedEvent() {
  engine::Log::Info("MaxSdk Interstitial loaded");
  isInterstitialLoading = false;
  GameAnalytics::LogAdEvent(AdType::inter, AdRequestType::loadsuccess, SOURCE);
  // A success restarts the back-off, so the next failure waits 2 s again however long the earlier
  // waits had grown.
  retryInterAttempt = 0;
}

void MaxInstances::OnInterstitialFailedEvent(const ErrorInfo& error) {
  engine::Log::Info("MaxSdk Interstitial failed to load with error code: " +
                    std::string(mediation::ToString(error.code)));
  isInterstitialLoading = false;
  GameAnalytics::LogAdEvent(AdType::inter, AdRequestType::loadfail, SOURCE);
  // Raised before the delay is computed: from 0, a first failure makes it 1 and waits 2 s, and a
  // second in a row makes it 2 and waits 4 s.
  ++retryInterAttempt;
  engine::Ref<MaxInstances> self(this);
  AdsController::StartAction(
      *this, [self] { self->LoadInterstitial(); }, RetryDelaySeconds(retryInterAttempt));
}

// Rewarded videos.

void MaxInstances::InitRewadedVideo() {
  if (isRewardedVideoInitialized) return;
  engine::Ref<MaxInstances> self(this);
  mediation::RewardedCallbacks callbacks;
  callbacks.onLoaded = [self](const std::string&, const AdInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnRewardedAdLoadedEvent");
    self->isRewardedvideoLoading = false;
    GameAnalytics::LogAdEvent(AdType::videorewarded, AdRequestType::loadsuccess, SOURCE);
    self->retryRewardedAttemp = 0;
  };
  callbacks.onLoadFailed = [self](const std::string&, const ErrorInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnRewardedAdFailedEvent");
    self->isRewardedvideoLoading = false;
    GameAnalytics::LogAdEvent(AdType::videorewarded, AdRequestType::loadfail, SOURCE);
    ++self->retryRewardedAttemp;
    AdsController::StartAction(
        *self, [self] { self->LoadRewadedVideo(); }, RetryDelaySeconds(self->retryRewardedAttemp));
  };
  callbacks.onDisplayFailed = [self](const std::string&, const ErrorInfo&, const AdInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnRewardedAdFailedToDisplayEvent");
    self->isShowRewardedVideo = false;
    // LoadRewadedVideo() refuses while either the showing or the loading flag is set, so both are
    // cleared ahead of the reload.
    self->isRewardedvideoLoading = false;
    if (self->adsListener) self->adsListener->OnRewardedAdsFail("maxapplovin_RewardedVideoAdShowFailed");
    AdsController::StartAction(
        *self, [self] { self->LoadRewadedVideo(); }, kReloadAfterShowSeconds);
  };
  callbacks.onDisplayed = [self](const std::string&, const AdInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnRewardedAdDisplayedEvent");
    self->isShowRewardedVideo = true;
    GameAnalytics::LogAdEvent(AdType::videorewarded, AdRequestType::show, SOURCE);
  };
  callbacks.onClicked = [self](const std::string&, const AdInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnRewardedAdClickedEvent");
    GameAnalytics::LogAdEvent(AdType::videorewarded, AdRequestType::clickad, SOURCE);
  };
  callbacks.onHidden = [self](const std::string&, const AdInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnRewardedAdDismissedEvent");
    self->isShowRewardedVideo = false;
    // Passes on what onReceivedReward has recorded so far, so the reward event has to arrive
    // before the dismissal to count.
    if (self->adsListener) self->adsListener->OnRewardedAdsClose(SOURCE, self->gotRewarded);
    GameAnalytics::LogAdEvent(AdType::videorewarded, AdRequestType::canreachreward, SOURCE);
    AdsController::StartAction(
        *self, [self] { self->LoadRewadedVideo(); }, kReloadAfterShowSeconds);
  };
  callbacks.onReceivedReward = [self](const std::string&, const mediation::Reward&, const AdInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnRewardedAdReceivedRewardEvent");
    self->gotRewarded = true;
  };
  callbacks.onRevenuePaid = [self](const std::string&, const AdInfo& ad) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnRewardedAdRevenuePaidEvent");
    self->RecordRevenue(ad, AdType::videorewarded);
  };
  Sdk().AddRewardedCallbacks(std::move(callbacks));
  isRewardedVideoInitialized = true;
  LoadRewadedVideo();
}

// Unlike LoadInterstitial(), this does not initialize on demand: before InitRewadedVideo() has
// registered the callbacks it just returns, and its refusals are not logged. The SDK is asked
// last, only when the flags leave room for a request.
void MaxInstances::LoadRewadedVideo() {
  if (!isRewardedVideoInitialized || isShowRewardedVideo || isRewardedvideoLoading || IsRewardedVideoAvailable())
    return;
  engine::Log::Info("LoadRewadedVideo maxapplovin");
  Sdk().LoadRewardedAd(RewardedAdUnitId);
  isRewardedvideoLoading = true;
  GameAnalytics::LogAdEvent(AdType::videorewarded, AdRequestType::load, SOURCE);
}

bool MaxInstances::IsRewardedVideoAvailable() {
  isRewardedVideoLoaded = Sdk().IsRewardedAdReady(RewardedAdUnitId);
  return isRewardedVideoLoaded;
}

bool MaxInstances::ShowRewadedVideo() {
  // Cleared ahead of the availability check, so that a reward earned in an earlier video cannot be
  // reported when this one closes.
  gotRewarded = false;
  if (!IsRewardedVideoAvailable()) {
    engine::Log::Info("RewadedVideo is Not Ready maxapplovin");
    return false;
  }
  engine::Log::Info("ShowRewardedAd maxapplovin");
  Sdk().ShowRewardedAd(RewardedAdUnitId);
  return true;
}

// Banners.

bool MaxInstances::wantsTopBanner() { return adsListener && adsListener->GetBannerTop(); }

void MaxInstances::InitBanner(bool forceShow) {
  // Only the first call has an effect. Later ones return even with `forceShow` set, so an existing
  // banner is shown through ShowBanner().
  if (loadBannerCalled) return;
  loadBannerCalled = true;
  engine::Ref<MaxInstances> self(this);
  mediation::BannerCallbacks callbacks;
  callbacks.onLoaded = [self](const std::string& adUnit, const AdInfo&) {
    if (self) self->OnBannerLoaded(adUnit);
  };
  callbacks.onLoadFailed = [self](const std::string&, const ErrorInfo&) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnBannerAdFailedEvent");
    self->isBannerLoaded = false;
    if (self->adsListener) self->adsListener->OnBannerLoadFail(SOURCE);
    // A network that is not the only one leaves recovery to the listener, which has just been told
    // of the failure. An only network has no successor, so it tries again itself, after 2 s, then
    // 4 s and so on.
    if (self->isUniqueBaseAds) {
      ++self->retryBannerAttemp;
      AdsController::StartAction(
          *self, [self] { self->LoadBannerInternal(); }, RetryDelaySeconds(self->retryBannerAttemp));
    }
  };
  callbacks.onRevenuePaid = [self](const std::string& adUnit, const AdInfo& ad) {
    if (!self) return;
    engine::Log::Info("MaxSdk_OnBannerAdRevenuePaidEvent" + adUnit);
    self->RecordRevenue(ad, AdType::banner);
  };
  Sdk().AddBannerCallbacks(std::move(callbacks));
  Sdk().CreateBanner(BannerAdUnitId, mediation::BannerPosition::BottomCenter);
  // The top banner is made before the first show, which would otherwise find no top banner to show.
  if (wantsTopBanner()) InitExtraBannerTop();
  if (forceShow) ShowBanner(true);
}

void MaxInstances::InitExtraBannerTop() { Sdk().CreateBanner(BannerAdUnitId2, mediation::BannerPosition::TopCenter); }

void MaxInstances::OnBannerLoaded(const std::string& adUnit) {
  engine::Log::Info("MaxSdk_OnBannerAdLoadedEvent" + adUnit);
  // One flag and one retry counter serve both banners, so a load of either unit marks the banner
  // as loaded and restarts the back-off.
  isBannerLoaded = true;
  retryBannerAttemp = 0;
  // Showing and loading can happen in either order. This reports a banner that loads after
  // ShowBanner(true), and ShowBanner() reports one that had already loaded.
  if (isShownBanner) AdsController::NoteBannerShown();
}

void MaxInstances::ShowBanner(bool visible) {
  isShownBanner = visible;
  // The listener is asked on every call, and without a listener the answer is false, which leaves
  // the top banner untouched.
  const bool top = wantsTopBanner();
  if (visible) {
    Sdk().ShowBanner(BannerAdUnitId);
    if (top) Sdk().ShowBanner(BannerAdUnitId2);
    GameAnalytics::LogAdEvent(AdType::banner, AdRequestType::show, SOURCE);
    if (isBannerLoaded) AdsController::NoteBannerShown();
  } else {
    Sdk().HideBanner(BannerAdUnitId);
    if (top) Sdk().HideBanner(BannerAdUnitId2);
  }
}

void MaxInstances::LoadBannerInternal() { ShowBanner(true); }
