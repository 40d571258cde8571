/*
 * Both overrides call a non-null listener back before they return, so the caller must be ready for
 * the answer while its own call is still running.
 */
#include "game/ads/IronSourceIntances.h"

#include "engine/content/Registry.h"
#include "game/ads/IAdsListener.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<IronSourceIntances>("IronSourceIntances"); });
}  // namespace

void IronSourceIntances::InitAdsNetWork(IAdsListener* listener) {
  BaseAds::InitAdsNetWork(listener);
  sdkInitialized = true;
  if (adsListener) adsListener->OnAllSdkInitalized(SOURCE);
}

void IronSourceIntances::InitBanner(bool) {
  if (adsListener) adsListener->OnBannerLoadFail(SOURCE);
}
