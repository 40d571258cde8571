#include "game/ads/AdsController.h"

#include <utility>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"

namespace {

engine::Registrar reg([] { engine::RegisterComponent<AdsController>("AdsController"); });

}  // namespace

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
