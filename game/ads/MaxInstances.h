#pragma once
#include <string>

#include "engine/core/Routine.h"
#include "game/ads/BaseAds.h"
#include "game/services/AdType.h"

namespace mediation {
struct AdInfo;
struct ErrorInfo;
}  // namespace mediation

// The adapter of the mediation SDK (platform/mediation): interstitials, rewarded videos and up to two
// banners. It owns the load state of its ads, reloads 0.2 s after every show, retries failed loads
// after 2, 4, 8, 16, 32 and then 64 s, and records every step in analytics.
class MaxInstances : public BaseAds {
 public:
  static constexpr const char* SOURCE = "maxapplovin";

  // Copied from GameSDKSettings when the network starts.
  std::string MaxSdkKey;
  std::string RewardedAdUnitId;
  std::string InterstitialAdUnitId;
  std::string BannerAdUnitId;
  std::string BannerAdUnitId2;
  int retryInterAttempt = 0;
  int retryRewardedAttemp = 0;
  int retryBannerAttemp = 0;

  bool IsInterstitialAvailable() override;
  bool IsRewardedVideoAvailable() override;
  void InitAdsNetWork(IAdsListener* listener) override;
  void InitBanner(bool forceShow) override;
  void InitInterstitial() override;
  void InitRewadedVideo() override;
  void LoadRewadedVideo() override;
  void LoadInterstitial() override;
  bool ShowRewadedVideo() override;
  bool ShowInterstitial() override;
  void ShowBanner(bool visible) override;
  std::string GetSource() override { return SOURCE; }
  bool ValidateNetwork(const std::string& sourceCode) override;
  void InitExtraBannerTop() override;

  // The banner retry of an only network: shows the banner again, which loads it anew.
  void LoadBannerInternal();
  // Seconds before retry `attempt` of a failed load: 2^min(6, attempt).
  static float RetryDelaySeconds(int attempt);

 private:
  engine::Coroutine GenerateAdsType();
  void RecordRevenue(const mediation::AdInfo& ad, AdType adType);
  void OnInterstitialLoadedEvent();
  void OnInterstitialFailedEvent(const mediation::ErrorInfo& error);
  void OnBannerLoaded(const std::string& adUnit);
  bool wantsTopBanner();
};
