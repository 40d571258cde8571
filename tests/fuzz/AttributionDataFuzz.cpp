// Attribution data as the SDK hands them to the start-up component: whatever they hold, the helper
// keeps its bounds, and the install's campaign source is only ever one the data carried.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameAnalytics.h"
#include "game/startup/SDKInitializer.h"
#include "platform/attribution/AppsFlyer.h"

using platform::attribution::AppsFlyer;

namespace {
SDKInitializer* gSdk = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine::Init({});
  engine::SceneManager::CreateScene("Fuzz");
  GameAnalytics::SetIsFirebaseInitialized(true);
  gSdk = engine::GameObject::Create("SDKInitializer")->AddComponent<SDKInitializer>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto map = AppsFlyer::CallbackStringToDictionary(text, error);
  if ((!error.empty() && !map.empty()) || map.size() > AppsFlyer::kMaxEntries) std::abort();
  const std::string before = BrindlePlayerPrefs::CampaignSource();
  gSdk->onConversionDataSuccess(text);
  gSdk->onAppOpenAttribution(text);
  const std::string after = BrindlePlayerPrefs::CampaignSource();
  if (after != before) {
    const auto it = map.find(SDKInitializer::CAMPAIGN_SOURCE);
    if (it == map.end() || it->second != after) std::abort();
  }
  return 0;
}
