#pragma once
#include <string>

// How an ad-network adapter reports back to the ads controller. Every `source` is a network's source
// name or an error text.
class IAdsListener {
 public:
  virtual ~IAdsListener() = default;
  virtual void OnInterstitialLoadFail(const std::string& source) = 0;
  // The interstitial was shown and dismissed.
  virtual void OnInterstitialSuccess(const std::string& source) = 0;
  // The interstitial could not be shown.
  virtual void OnInterstitialFail(const std::string& source) = 0;
  virtual void OnRewardedAdsLoadFail(const std::string& source) = 0;
  // The rewarded video was dismissed; `gotRewarded` says whether the reward was earned.
  virtual void OnRewardedAdsClose(const std::string& source, bool gotRewarded) = 0;
  // The rewarded video could not be shown.
  virtual void OnRewardedAdsFail(const std::string& source) = 0;
  virtual void OnBannerLoadFail(const std::string& source) = 0;
  // The network's SDK finished starting.
  virtual void OnAllSdkInitalized(const std::string& source) = 0;
  // Whether a second banner is wanted at the top of the screen.
  virtual bool GetBannerTop() = 0;
};
