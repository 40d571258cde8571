// The "ads_config" document as the ads controller reads it: any text either gives a document within its
// bounds, which writes out and reads back the same, or is refused with an error naming what was wrong.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "game/ads/AdsNetworksConfig.h"

namespace {

bool WithinBounds(const AdsNetworksConfig& c) {
  auto seconds = [](int s) { return s >= 0 && s <= AdsNetworksConfig::kMaxSeconds; };
  auto names = [](const std::vector<std::string>& list) {
    if (list.size() > AdsNetworksConfig::kMaxListEntries) return false;
    for (const auto& n : list)
      if (n.size() > AdsNetworksConfig::kMaxNameLength) return false;
    return true;
  };
  return seconds(c.delayToFirstInter) && seconds(c.interInterval) && seconds(c.interDelayAfterRewarded) &&
         names(c.adNetworks) && names(c.positions) && names(c.logNetwork) &&
         c.adsNetworksShowRate.size() <= AdsNetworksConfig::kMaxListEntries;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  AdsNetworksConfig config;
  try {
    config = AdsNetworksConfig::Parse(text);
  } catch (const std::invalid_argument& e) {
    if (std::string(e.what()).empty()) std::abort();
    return 0;
  }
  if (!WithinBounds(config)) std::abort();
  const std::string written = config.ToJson();
  if (AdsNetworksConfig::Parse(written).ToJson() != written) std::abort();
  return 0;
}
