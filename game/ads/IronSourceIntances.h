#pragma once
#include <string>

#include "game/ads/BaseAds.h"

// The ironsource network: not integrated in this build. It answers to its name in any letter case and
// never has an ad ready, so the waterfall passes over it. It has no SDK to wait for, so it reports
// itself started at once, and it reports a banner as failed at once, so that the controller moves the
// banner on to the next network.
class IronSourceIntances : public BaseAds {
 public:
  static constexpr const char* SOURCE = "ironsource";
  void InitAdsNetWork(IAdsListener* listener) override;
  void InitBanner(bool forceShow) override;
  std::string GetSource() override { return SOURCE; }
  bool ValidateNetwork(const std::string& sourceCode) override { return SameNetworkName(sourceCode, SOURCE); }
};
