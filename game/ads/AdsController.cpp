#include "game/ads/AdsController.h"

#include <utility>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"

namespace {

engine::Registrar reg([] { engine::RegisterComponent<AdsController>("AdsController"); });
engine::StateRegistrar resetStatics(engine::StateScope::Run, "AdsController", [] {
  AdsController::Instances = nullptr;
  AdsController::currentInterPosition = InterstitialPositionType::None;
  AdsController::currentRewardPosition = RewardedPositionType::None;
});

}  // namespace

std::string ToString(RewardedPositionType position) {
  switch (position) {
    case RewardedPositionType::None: return "None";
    case RewardedPositionType::UnlockGun: return "UnlockGun";
  }
  return std::to_string(static_cast<int32_t>(position));
}

void AdsController::Awake() {
  if (Instances && Instances.Get() != this) {
    SetEnabled(false);
    engine::Object::Destroy(gameObject());
    return;
  }
  Instances = this;
}

void AdsController::ShowInterstitial(std::function<void()> interstitialClosedAction,
                                     InterstitialPositionType positionType) {
  std::function<void()> failed = interstitialClosedAction;
  ShowInterstitial(std::move(failed), std::move(interstitialClosedAction), positionType);
}

void AdsController::ShowInterstitial(std::function<void()> interstitialShowFailedAction,
                                     std::function<void()> interstitialClosedAction,
                                     InterstitialPositionType positionType) {
  engine::Log::Info("Show Inter at " + ToString(positionType));
  currentInterPosition = positionType;
  onInterstitialClosed = std::move(interstitialClosedAction);
  onInterstitialShowFailed = std::move(interstitialShowFailedAction);
  // No network is in use before the networks start: a request then counts as having no ad ready,
  // and nothing is asked to load.
  OnInterstitialFail("AdsController Has only one ads networks and it is not available");
}

void AdsController::OnInterstitialFail(const std::string& source) {
  engine::Log::Info("OnInterstitialFail " + source);
  // The outcome belongs to the request pending now. Taking its continuation here keeps "exactly
  // once" true even when another request replaces the pending one within the 88 ms.
  std::function<void()> failed = std::exchange(onInterstitialShowFailed, nullptr);
  onInterstitialClosed = nullptr;
  InvokeEventLater([failed = std::move(failed)] {
    if (failed) failed();
  });
}

void AdsController::InvokeEventLater(std::function<void()> action) {
  engine::MainThreadDispatcher::PostAfter(kCallbackDelaySeconds, std::move(action));
}

void AdsController::ShowRewardedVideo(std::function<void(bool)> rewardedClosedAction,
                                      RewardedPositionType positionType) {
  ShowRewardedVideo([] {}, std::move(rewardedClosedAction), positionType);
}

void AdsController::ShowRewardedVideo(std::function<void()> rewardedShowFailedAction,
                                      std::function<void(bool)> rewardedClosedAction,
                                      RewardedPositionType positionType) {
  engine::Log::Info("Show Rewarded Video in Ads Controller");
  currentRewardPosition = positionType;
  onInterstitialClosed = nullptr;
  onInterstitialShowFailed = nullptr;
  onRewardedClosed = std::move(rewardedClosedAction);
  onRewaredShowFailed = std::move(rewardedShowFailedAction);
  // No network is in use before the networks start: there is no video to show.
  OnRewardedAdsFail("AdsController_First Network No Ad");
}

void AdsController::OnRewardedAdsClose(const std::string& source, bool gotRewarded) {
  engine::Log::Info("OnRewardedAdsClose " + source + " gotRewarded " + (gotRewarded ? "True" : "False"));
  // As with interstitials, the outcome belongs to the request pending now.
  std::function<void(bool)> closed = std::exchange(onRewardedClosed, nullptr);
  onRewaredShowFailed = nullptr;
  InvokeEventLater([closed = std::move(closed), gotRewarded] {
    if (closed) closed(gotRewarded);
  });
}

void AdsController::OnRewardedAdsFail(const std::string& error) {
  engine::Log::Info("OnRewardedAdsFail " + error);
  std::function<void()> failed = std::exchange(onRewaredShowFailed, nullptr);
  onRewardedClosed = nullptr;
  InvokeEventLater([failed = std::move(failed)] {
    if (failed) failed();
  });
}
