#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/ads/InterstitialPositionType.h"

// The places from which the game asks for a rewarded video; analytics records carry their names.
enum class RewardedPositionType : int32_t { None = 0, UnlockGun = 1 };
std::string ToString(RewardedPositionType position);

// The one place through which the game asks for advertisements. Every outcome reaches the caller
// later, on the main thread: 88 ms after the adapter (or the controller itself) reports it, through
// the main-thread dispatcher.
//
// The ad networks are started by the SDK start-up chain; until a network is in use, every
// interstitial request fails at once with the text of a controller with a single unavailable
// network, and the caller's failure continuation runs 88 ms later.
class AdsController : public engine::Behaviour {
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

  void Awake() override;

  // The continuation runs exactly once: after the ad is dismissed, or without an ad when none may
  // or can be shown.
  void ShowInterstitial(std::function<void()> interstitialClosedAction, InterstitialPositionType positionType);
  // Exactly one of the two runs.
  void ShowInterstitial(std::function<void()> interstitialShowFailedAction,
                        std::function<void()> interstitialClosedAction, InterstitialPositionType positionType);

  // The interstitial could not be shown (an adapter's report, or the controller's own refusal):
  // the pending failure continuation runs 88 ms later.
  void OnInterstitialFail(const std::string& source);

  // A rewarded video: `rewardedClosedAction` runs with true (reward earned) or false (closed early);
  // when no video can be shown nothing is called back.
  void ShowRewardedVideo(std::function<void(bool)> rewardedClosedAction, RewardedPositionType positionType);
  // Exactly one of the two runs: the failure continuation, or the closed callback with the reward flag.
  void ShowRewardedVideo(std::function<void()> rewardedShowFailedAction, std::function<void(bool)> rewardedClosedAction,
                         RewardedPositionType positionType);
  // A network's report on the pending rewarded video; the pending continuation runs 88 ms later.
  void OnRewardedAdsClose(const std::string& source, bool gotRewarded);
  void OnRewardedAdsFail(const std::string& error);

  // Waits 88 ms without holding up the frame loop, then runs `action` on the main thread.
  static void InvokeEventLater(std::function<void()> action);

 private:
  std::function<void()> onInterstitialClosed;
  std::function<void()> onInterstitialShowFailed;
  std::function<void(bool)> onRewardedClosed;
  std::function<void()> onRewaredShowFailed;
};
