#pragma once
#include <string>

#include "engine/core/Behaviour.h"

class IAdsListener;

// One ad network as the ads controller drives it. The base behaviour is that of a network with
// nothing to offer: it never has an ad ready, so the controller's waterfall passes over it.
class BaseAds : public engine::Behaviour {
 public:
  IAdsListener* adsListener = nullptr;  // the controller, set by InitAdsNetWork
  bool sdkInitialized = false;          // the network's SDK has finished starting
  bool validated = false;               // the controller matched this adapter to a configured name
  bool isShownBanner = false;           // the banner was last asked to be visible
  bool isBannerLoaded = false;
  bool loadBannerCalled = false;  // the banner has been created; it is created once
  bool isInterstitialInitialized = false;
  bool isRewardedVideoInitialized = false;
  bool isInterstitialLoaded = false;
  bool isRewardedVideoLoaded = false;
  bool isInterstitialLoading = false;
  bool isRewardedvideoLoading = false;
  bool isShowInterstitial = false;
  bool isShowRewardedVideo = false;
  bool gotRewarded = false;      // the current rewarded video has granted its reward
  bool isUniqueBaseAds = false;  // the only network in use

  virtual bool IsInterstitialAvailable();
  virtual bool IsRewardedVideoAvailable();
  // Stores the listener and clears every flag but `validated`.
  virtual void InitAdsNetWork(IAdsListener* listener);
  virtual void InitBanner(bool forceShow);
  virtual void InitInterstitial();
  virtual void InitRewadedVideo();
  virtual void LoadRewadedVideo();
  virtual void LoadInterstitial();
  // Whether the network took the request; the outcome comes later through the listener.
  virtual bool ShowRewadedVideo();
  virtual bool ShowInterstitial();
  virtual void ShowBanner(bool visible);
  virtual void OnInterstitialLoaded();
  virtual void OnInterstitialLoadFail();
  virtual std::string GetSource();
  virtual bool ValidateNetwork(const std::string& sourceCode);
  virtual void SetUniqueAds(bool unique);
  virtual void InitExtraBannerTop();

  // An interstitial or a rewarded video is on screen.
  bool HasAdsShowing() const { return isShowInterstitial || isShowRewardedVideo; }
  // Clears the state flags, keeping the listener, `validated` and `isUniqueBaseAds`.
  void ResetParams();

  static constexpr const char* SOURCE = "BaseAds";
  // Network names match in any letter case.
  static bool SameNetworkName(const std::string& a, const std::string& b);
};
