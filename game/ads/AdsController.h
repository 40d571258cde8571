#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/ads/AdsNetworksConfig.h"
#include "game/ads/BaseAds.h"
#include "game/ads/GettingConfigMethod.h"
#include "game/ads/IAdsListener.h"
#include "game/ads/InterstitialPositionType.h"
#include "game/ads/InterstitialVerdict.h"
#include "game/services/AdType.h"

// The places from which the game asks for a rewarded video; analytics records carry their names.
enum class RewardedPositionType : int32_t { None = 0, UnlockGun = 1 };
std::string ToString(RewardedPositionType position);

// The one place through which the game asks for advertisements. It decides whether an interstitial
// may show now (the rules of the server or of "ads_config", chosen by the setting ads_config_mode),
// asks its networks in waterfall order (the first, then the second), and reports every outcome to the
// caller later, on the main thread: 88 ms after the network (or the controller itself) reports it,
// through the main-thread dispatcher. At most one request is pending: a new request drops the other
// kind's pending callbacks, and a dropped callback never runs.
//
// The networks start once (InitAllAdsNetwork, called by the SDK start-up chain); the banner comes up
// once every network in use has started.
class AdsController : public engine::Behaviour, public IAdsListener {
 public:
  // The live controller: the first one created. A later one destroys its own object.
  static inline engine::Ref<AdsController> Instances;
  // Position of the latest interstitial request; analytics records read it.
  static inline InterstitialPositionType currentInterPosition = InterstitialPositionType::None;
  // Position of the latest rewarded request.
  static inline RewardedPositionType currentRewardPosition = RewardedPositionType::None;
  static constexpr std::string_view SOURCE = "AdsController";
  // How long an outcome waits before it is handed to the main thread.
  static constexpr double kCallbackDelaySeconds = 0.088;
  // The settings that choose the rules and the top banner.
  static constexpr const char* kConfigModeSetting = "ads_config_mode";
  static constexpr const char* kBannerTopSetting = "has_banner_top";

  // Scene data.
  std::vector<engine::Ref<BaseAds>> baseadsList;  // every adapter the scene offers, in its order
  bool ShowBannerAfterInit = true;
  // The SDK start-up chain starts the networks (0.5 s after the main scene starts). A scene without that
  // chain may have the controller start them itself this many seconds after it starts; below 0 (the
  // default) it waits for the chain.
  float initNetworksAfterSeconds = -1;

  // From the settings when the controller is created.
  GettingConfigMethod loadConfigMode = GettingConfigMethod::SERVER_BRINDLE;
  bool hasBannerTop = false;

  AdsNetworksConfig networkConfig;         // the rules in REMOTE_CONFIG mode
  std::vector<BaseAds*> adsNetworkslList;  // the networks in use, in waterfall order
  bool lastAdsShowingWasRewarded = false;  // a rewarded video closed since the last check
  bool returnFromPauseGame = false;        // the application went to the background since then
  bool hasCallsdkInitialized = false;      // InitAllAdsNetwork has run
  bool recallBanner = false;               // the banner has been retried on the second network

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Starts the networks; runs once.
  void InitAllAdsNetwork();

  // The continuation runs exactly once: after the ad is dismissed, or without an ad when none may
  // or can be shown.
  void ShowInterstitial(std::function<void()> interstitialClosedAction, InterstitialPositionType positionType);
  // Exactly one of the two runs.
  void ShowInterstitial(std::function<void()> interstitialShowFailedAction,
                        std::function<void()> interstitialClosedAction, InterstitialPositionType positionType);
  // A rewarded video: `rewardedClosedAction` runs with true (reward earned) or false (closed early);
  // when no video can be shown nothing is called back.
  void ShowRewardedVideo(std::function<void(bool)> rewardedClosedAction, RewardedPositionType positionType);
  // Exactly one of the two runs: the failure continuation, or the closed callback with the reward flag.
  void ShowRewardedVideo(std::function<void()> rewardedShowFailedAction, std::function<void(bool)> rewardedClosedAction,
                         RewardedPositionType positionType);

  // Shows or hides the banner on every network.
  void ShowBanner(bool visible);
  // Hides the banner if any network has one loaded.
  void TurnOffBanner();
  // Any network in use has that ad ready (asking a network refreshes its own record of it).
  bool IsInterstitialAvailable();
  bool IsRewardedVideoAvailable();
  bool IsShowBanner() const;
  // Screen pixels a visible banner covers at the bottom (or top) edge; 0 when none shows there.
  static float BannerHeightBottom();
  static float BannerHeightTop();

  // The eligibility rule: may an interstitial show at `positionType` now? It consumes what a check
  // consumes (the clocks it starts, the flags it clears).
  bool CanShowInterstitial(InterstitialPositionType positionType);
  // The same rule without changing anything: what CanShowInterstitial would answer now, which rule
  // holds it back and for how long. For a developer overlay.
  InterstitialVerdict CheckInterstitial(InterstitialPositionType positionType) const;
  // The two halves of the remote-config rules.
  bool CanShowInterFromFirstOpen();
  bool ShouldShowInterstitial();

  // IAdsListener.
  void OnInterstitialLoadFail(const std::string& source) override;
  void OnInterstitialSuccess(const std::string& source) override;
  void OnInterstitialFail(const std::string& source) override;
  void OnRewardedAdsLoadFail(const std::string& source) override;
  void OnRewardedAdsClose(const std::string& source, bool gotRewarded) override;
  void OnRewardedAdsFail(const std::string& error) override;
  void OnBannerLoadFail(const std::string& source) override;
  void OnAllSdkInitalized(const std::string& source) override;
  bool GetBannerTop() override { return hasBannerTop; }

  // The position name analytics records carry: of the latest interstitial request for `inter`, of the
  // latest rewarded request for `videorewarded`, "others" for the rest.
  static std::string getLogPositon(AdType adType);

  // Timed routines a component starts on itself: after `timeDelay` seconds of game time, at the end of
  // the current frame, or once `condition` holds. They stop with the component's object.
  static engine::RoutineHandle StartAction(engine::Behaviour& on, std::function<void()> action, float timeDelay);
  static engine::RoutineHandle StartActionAtEndOfFrame(engine::Behaviour& on, std::function<void()> action);
  static engine::RoutineHandle StartAction(engine::Behaviour& on, std::function<void()> action,
                                           std::function<bool()> condition);
  // Waits 88 ms without holding up the frame loop, then runs `action` on the main thread.
  static void InvokeEventLater(std::function<void()> action);

  // What a developer overlay reads: the scene's adapters, the pending callbacks.
  const std::vector<engine::Ref<BaseAds>>& baseAds() const { return baseadsList; }
  const std::vector<BaseAds*>& networks() const { return adsNetworkslList; }
  bool hasPendingInterstitial() const { return onInterstitialClosed || onInterstitialShowFailed; }
  bool hasPendingRewarded() const { return onRewardedClosed || onRewaredShowFailed; }

  // The run's ads, for the autoplay summary: interstitials shown of those requested, rewarded videos
  // earned of those requested, and whether a banner was on screen.
  struct RunStats {
    int interstitialsRequested = 0;
    int interstitialsShown = 0;
    int rewardedRequested = 0;
    int rewardedEarned = 0;
    bool bannerShown = false;
  };
  static const RunStats& runStats();
  // An adapter's banner is loaded and asked to show.
  static void NoteBannerShown();

 private:
  void InitBanner();
  void CallBanner(const std::string& source);
  void ReadNetworkNames(const std::function<void(const std::vector<std::string>&)>& then);
  void BuildNetworkList(const std::vector<std::string>& names);
  // The rules in one place: `apply` makes it the check (its log lines, stored keys, cleared flags and
  // started clocks); without it a preview that changes nothing.
  InterstitialVerdict EvaluateInterstitial(InterstitialPositionType positionType, bool apply);
  InterstitialVerdict EvaluateFirstOpen(bool apply);
  InterstitialVerdict EvaluateShouldShow(bool apply);
  std::function<void()> onInterstitialClosed;
  std::function<void()> onInterstitialShowFailed;
  std::function<void(bool)> onRewardedClosed;
  std::function<void()> onRewaredShowFailed;
};
