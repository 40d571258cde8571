/*
 * Start and banner requests are answered within the call itself; sdkInitialized is set first, so a
 * listener checking it during the callback finds it true.
 */
#include "game/ads/MopubInstances.h"

#include "engine/content/Registry.h"
#include "game/ads/IAdsListener.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<MopubInstances>("MopubInstances"); });
}  // namespace

void MopubInstances::InitAdsNetWork(IAdsListener* listener) {
  BaseAds::InitAdsNetWork(listener);
  sdkInitialized = true;
  if (adsListener) adsListener->OnAllSdkInitalized(SOURCE);
}

void MopubInstances::InitBanner(bool) {
  if (adsListener) adsListener->OnBannerLoadFail(SOURCE);
}
