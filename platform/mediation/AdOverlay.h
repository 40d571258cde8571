#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "platform/mediation/MediationSdk.h"

namespace engine {
class GameObject;
class Text;
class Button;
}  // namespace engine

namespace mediation {

// What the simulated network draws: a full-screen ad over everything (our own house-ad poster of
// Drumlin, an "Ad" badge, the serving network, a countdown, a close button once the ad may be closed,
// for a rewarded video a skip button and its reward moment) and banner strips at the bottom and top
// edges. The full-screen layer's backdrop takes every touch, so nothing under it is pressed or shot.
// The objects are made in the active scene when first needed, and again if a scene change took them.
class AdOverlay {
 public:
  AdOverlay() = default;
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  // Interstitial (`rewarded` false) or rewarded video; `networkName` serves it.
  void ShowFullscreen(bool rewarded, const std::string& networkName);
  void SetCountdown(int secondsLeft);
  void ShowRewardMoment();
  void ShowClose();
  void HideFullscreen();
  void SetBanner(BannerPosition position, bool visible, float height);

  // The full-screen layer's object, once made.
  engine::GameObject* root() const { return _root.Get(); }
  bool isFullscreenShown() const;
  bool isCloseShown() const;
  bool isRewardShown() const;
  bool isSkipShown() const;
  bool isBannerShown(BannerPosition position) const;
  const std::string& countdownText() const;
  // Centre of the close button (while shown; else of the skip button) in screen pixels, origin
  // bottom-left: where a player taps to leave the ad.
  engine::Vector2 CloseButtonCentre() const;

  // Sorting orders: over every game canvas (the toasts are at 100).
  static constexpr int kFullscreenOrder = 1000;
  static constexpr int kBannerOrder = 900;

 private:
  void BuildFullscreen();
  engine::GameObject* BuildBanner(BannerPosition position);

  engine::Ref<engine::GameObject> _root;
  engine::Ref<engine::GameObject> _posters[2];
  engine::Ref<engine::GameObject> _close;
  engine::Ref<engine::GameObject> _skip;
  engine::Ref<engine::GameObject> _reward;
  engine::Ref<engine::Text> _countdown;
  engine::Ref<engine::Text> _network;
  engine::Ref<engine::Text> _title;
  engine::Ref<engine::GameObject> _banners[2];
  std::string _countdownText;
  int _shownCountdown = -1;
};

}  // namespace mediation
