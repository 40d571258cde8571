/*
 * Supplies the do-nothing defaults of an ad network, for adapters to override where they have
 * something to offer. InitAdsNetWork comes first: it stores the listener and puts the state flags
 * back to false. The availability checks read those flags, while the show calls return false to
 * say that no request was taken.
 */
#include "game/ads/BaseAds.h"

#include <algorithm>
#include <cctype>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<BaseAds>("BaseAds"); });
}  // namespace

// Reads the flag, so an adapter that keeps isInterstitialLoaded up to date need not override this.
bool BaseAds::IsInterstitialAvailable() { return isInterstitialLoaded; }
bool BaseAds::IsRewardedVideoAvailable() { return isRewardedVideoLoaded; }

void BaseAds::InitAdsNetWork(IAdsListener* listener) {
  adsListener = listener;
  ResetParams();
  // ResetParams leaves this flag alone, so it is cleared here; a SetUniqueAds call made before
  // InitAdsNetWork is therefore lost.
  isUniqueBaseAds = false;
}

void BaseAds::InitBanner(bool) {}
void BaseAds::InitInterstitial() {}
void BaseAds::InitRewadedVideo() {}
void BaseAds::LoadRewadedVideo() {}
void BaseAds::LoadInterstitial() {}
bool BaseAds::ShowRewadedVideo() { return false; }
bool BaseAds::ShowInterstitial() { return false; }
void BaseAds::ShowBanner(bool) {}
void BaseAds::OnInterstitialLoaded() {}
void BaseAds::OnInterstitialLoadFail() {}
std::string BaseAds::GetSource() { return SOURCE; }
bool BaseAds::ValidateNetwork(const std::string&) { return false; }

void BaseAds::SetUniqueAds(bool unique) {
  engine::Log::InfoF("{} is unique ads {}", GetSource(), unique ? "True" : "False");
  isUniqueBaseAds = unique;
}

void BaseAds::InitExtraBannerTop() {}

bool BaseAds::SameNetworkName(const std::string& a, const std::string& b) {
  // Sizes are compared first because std::equal would read past the end of a shorter b. The
  // unsigned char parameters matter too: std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

void BaseAds::ResetParams() {
  sdkInitialized = false;
  isShownBanner = false;
  isBannerLoaded = false;
  loadBannerCalled = false;
  isInterstitialInitialized = false;
  isRewardedVideoInitialized = false;
  isInterstitialLoaded = false;
  isRewardedVideoLoaded = false;
  isInterstitialLoading = false;
  isRewardedvideoLoading = false;
  isShowInterstitial = false;
  isShowRewardedVideo = false;
  gotRewarded = false;
}
