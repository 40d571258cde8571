#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {
class Camera;
}
class InGameAdCampaign;
class InGameAdPlacement;

// Our stand-in for the in-game ad SDK, the network that fills ad surfaces placed on scene objects
// (a billboard, a banner a rocket tows): behind the operations the game relies on, so a phone build
// can put the real SDK here. Placements register when they come to life and ask for an ad; the network
// answers from its campaign (the game's house ads) with a creative of the placement's format, taking
// turns among creatives of one format so neighbouring surfaces differ. No fill while the internet is
// unreachable or the setting "ingame_ads_enabled" is false: the surface keeps its placeholder.
//
// Impressions are counted as the in-game ad industry counts a viewable one: at least half of the
// surface on screen for at least one second without a break, once per view. A view ends when the share
// drops under half, the surface hides, something covers the screen or the game goes to the background;
// after a counted view the network refreshes the surface, and its next view can count again. Every
// impression is logged; the counts are the run's.
class InGameAds {
 public:
  InGameAds() = delete;

  static constexpr const char* kCampaign = "Ads/HouseCampaign";
  static constexpr const char* kEnabledSetting = "ingame_ads_enabled";
  static constexpr float kViewableShare = 0.5f;
  static constexpr float kViewableSeconds = 1.0f;

  // An ad for `placement`: the next creative of its format, or none (no fill), with the reason logged.
  static std::shared_ptr<engine::Texture> Serve(const InGameAdPlacement& placement);

  // Something is over the game view (a full-screen ad, a screen that pauses the game), or no longer:
  // while any `source` covers it, surfaces are out of view. Sources are short fixed names ("pause").
  static void SetScreenCovered(std::string_view source, bool covered);
  static bool isScreenCovered();

  // Called by a placement when one of its views has lasted long enough.
  static void CountImpression(const InGameAdPlacement& placement);
  // Impressions counted in this run, in all and of one placement id.
  static int impressionCount();
  static int ImpressionsOf(const std::string& placementId);

  // The share (0..1) of the flat four-sided surface with these world corners (in order round its edge)
  // that `camera` shows on its screen: the projected area inside the screen over the projected area. A
  // surface reaching behind the camera counts as out of view.
  static float VisibleShare(const engine::Camera& camera, const std::array<engine::Vector3, 4>& corners);

 private:
  static const InGameAdCampaign* Campaign();
};
