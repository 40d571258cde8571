#pragma once
#include <cstdint>
#include <optional>

namespace mediation {

// How the simulated mediation network behaves: the settings prefixed "mediation_" (see the README).
// The defaults make a pleasant demo: most loads fill after a short wait, some fail, so the adapter's
// back-off shows, and a viewer now and then closes a rewarded video before its reward.
struct MediationProfile {
  // Share of load requests that fill, per ad type.
  double interstitialFillRate = 0.85;
  double rewardedFillRate = 0.85;
  double bannerFillRate = 0.9;
  // A load answers after a uniform wait in [min, max] seconds.
  double loadLatencyMinSeconds = 0.5;
  double loadLatencyMaxSeconds = 3.0;
  // Share of shows that fail while the ad is put on screen.
  double displayFailureRate = 0.05;
  // How long each full-screen ad runs; a rewarded video grants its reward at its end.
  double interstitialSeconds = 5.0;
  double rewardedSeconds = 15.0;
  // Share of rewarded videos the viewer closes before the reward.
  double earlyCloseRate = 0.2;
  // Mean revenue of one impression, US dollars (each impression varies around it).
  double interstitialRevenue = 0.012;
  double rewardedRevenue = 0.025;
  double bannerRevenue = 0.0008;
  // A visible banner shows a new ad (one more impression) this often.
  double bannerRefreshSeconds = 30.0;
  // Seeds the network's own draws; unset: from the run's seed (--seed) in a simulation, else the clock.
  std::optional<uint64_t> seed;

  // The profile of the settings, each value bounded (a value out of range is a warning naming where it
  // came from, and the default counts).
  static MediationProfile FromSettings();
};

}  // namespace mediation
