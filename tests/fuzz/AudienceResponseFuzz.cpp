// The audience answer as the server's text reaches the rule store: whatever it holds, the store keeps
// each enabled position once and stays consistent.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ads/AudienceAdsManager.h"
#include "game/ads/AudienceManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine::Init({});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  AudienceManager::Instance().OnRequestAudienceDataFromServerFinish(200, "", text);
  const AudienceAdsManager& store = AudienceAdsManager::Instance();
  auto positions = store.cacheInterstitialPositons;
  std::sort(positions.begin(), positions.end());
  if (std::adjacent_find(positions.begin(), positions.end()) != positions.end()) std::abort();
  if (!store.cacheInterstitialPositons.empty() && store.timeInit < 0) std::abort();
  return 0;
}
