/*
 * Builds a MediationProfile from the "mediation_" settings. A static object declares the keys to
 * Settings during static initialisation. FromSettings starts from the struct's defaults and
 * replaces them through Bounded, which falls back when a setting is absent or out of range. Order
 * matters twice: the general fill rate is read before the per-type rates that fall back to it, and
 * the latency range is checked once both ends are known.
 */
#include "platform/mediation/MediationProfile.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/settings/Settings.h"

namespace mediation {

namespace {

using engine::Settings;

constexpr const char* kFillRate = "mediation_fill_rate";
constexpr const char* kInterstitialFillRate = "mediation_interstitial_fill_rate";
constexpr const char* kRewardedFillRate = "mediation_rewarded_fill_rate";
constexpr const char* kBannerFillRate = "mediation_banner_fill_rate";
constexpr const char* kLatencyMin = "mediation_load_latency_min_seconds";
constexpr const char* kLatencyMax = "mediation_load_latency_max_seconds";
constexpr const char* kDisplayFailureRate = "mediation_display_failure_rate";
constexpr const char* kInterstitialSeconds = "mediation_interstitial_seconds";
constexpr const char* kRewardedSeconds = "mediation_rewarded_seconds";
constexpr const char* kEarlyCloseRate = "mediation_early_close_rate";
constexpr const char* kInterstitialRevenue = "mediation_interstitial_revenue";
constexpr const char* kRewardedRevenue = "mediation_rewarded_revenue";
constexpr const char* kBannerRevenue = "mediation_banner_revenue";
constexpr const char* kBannerRefreshSeconds = "mediation_banner_refresh_seconds";
constexpr const char* kSeed = "mediation_seed";

struct Declarations {
  Declarations() {
    for (const char* key : {kFillRate, kInterstitialFillRate, kRewardedFillRate, kBannerFillRate, kLatencyMin,
                            kLatencyMax, kDisplayFailureRate, kInterstitialSeconds, kRewardedSeconds, kEarlyCloseRate,
                            kInterstitialRevenue, kRewardedRevenue, kBannerRevenue, kBannerRefreshSeconds})
      Settings::Declare(key, Settings::Kind::Number);
    Settings::Declare(kSeed, Settings::Kind::WholeNumber);
  }
} declarations;

// The setting, if set and within [min, max]; otherwise `fallback`, with a warning for a value out of range.
double Bounded(const char* key, double fallback, double min, double max) {
  if (!Settings::Has(key)) return fallback;
  const double v = Settings::Get(key, fallback);
  // NaN fails both comparisons, so it too ends in the warning and the fallback.
  if (v >= min && v <= max) return v;
  engine::Log::WarningF("{}: {} is outside {} to {}; using {}", Settings::SourceOf(key), v, min, max, fallback);
  return fallback;
}

}  // namespace

MediationProfile MediationProfile::FromSettings() {
  MediationProfile p;
  const double fill = Bounded(kFillRate, p.interstitialFillRate, 0, 1);
  p.interstitialFillRate = Bounded(kInterstitialFillRate, fill, 0, 1);
  // Rewarded and banner ads take the general rate only when it is set, and otherwise keep their
  // own defaults. With a general rate of 0.5 and a banner rate of 0.2, the three rates are 0.5,
  // 0.5 and 0.2; with nothing set they are 0.85, 0.85 and 0.9.
  p.rewardedFillRate = Bounded(kRewardedFillRate, Settings::Has(kFillRate) ? fill : p.rewardedFillRate, 0, 1);
  p.bannerFillRate = Bounded(kBannerFillRate, Settings::Has(kFillRate) ? fill : p.bannerFillRate, 0, 1);
  p.loadLatencyMinSeconds = Bounded(kLatencyMin, p.loadLatencyMinSeconds, 0, 600);
  p.loadLatencyMaxSeconds = Bounded(kLatencyMax, p.loadLatencyMaxSeconds, 0, 600);
  // A minimum of 5 with the default maximum of 3.0 raises the maximum to 5; left reversed, the
  // range would give waits below the minimum.
  if (p.loadLatencyMaxSeconds < p.loadLatencyMinSeconds) {
    engine::Log::WarningF("{}: below {}; loads take {} s", Settings::SourceOf(kLatencyMax), kLatencyMin,
                          p.loadLatencyMinSeconds);
    p.loadLatencyMaxSeconds = p.loadLatencyMinSeconds;
  }
  p.displayFailureRate = Bounded(kDisplayFailureRate, p.displayFailureRate, 0, 1);
  p.interstitialSeconds = Bounded(kInterstitialSeconds, p.interstitialSeconds, 0, 600);
  p.rewardedSeconds = Bounded(kRewardedSeconds, p.rewardedSeconds, 0, 600);
  p.earlyCloseRate = Bounded(kEarlyCloseRate, p.earlyCloseRate, 0, 1);
  p.interstitialRevenue = Bounded(kInterstitialRevenue, p.interstitialRevenue, 0, 100);
  p.rewardedRevenue = Bounded(kRewardedRevenue, p.rewardedRevenue, 0, 100);
  p.bannerRevenue = Bounded(kBannerRevenue, p.bannerRevenue, 0, 100);
  // The lower bound is 1 because each banner impression posts the next one after this wait.
  p.bannerRefreshSeconds = Bounded(kBannerRefreshSeconds, p.bannerRefreshSeconds, 1, 3600);
  // Has is asked first so that an absent setting leaves the seed empty, while a configured 0 still
  // counts as a seed.
  if (Settings::Has(kSeed)) p.seed = Settings::Get<uint64_t>(kSeed, 0);
  return p;
}

}  // namespace mediation
