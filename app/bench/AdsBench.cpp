// What ads cost a frame: the normal level played by the bot with a banner up and the ad network
// reloading an interstitial that never fills (back-off retries in the background), against the same
// level with no ad network at all. Compare frame_median_us and allocs_per_frame of the two rows.
#include <benchmark/benchmark.h>

#include "GameScenario.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/ads/AdsController.h"
#include "game/ads/IronSourceIntances.h"
#include "game/ads/MaxInstances.h"
#include "game/debug/AutoPlayer.h"
#include "platform/mediation/SimulatedMediationSdk.h"

using namespace engine;

namespace {

constexpr int kNormalLevel = 19;
constexpr int kWarmupFrames = 300;  // 5 s: the networks start at 0.5 s, the banner is up by 2.5 s

void PlayLevel(benchmark::State& state, bool ads) {
  bench::StartGame(kNormalLevel, "drumlin-bench-ads");
  if (ads) {
    mediation::MediationProfile profile;
    profile.interstitialFillRate = 0;  // loads and retries, on and on
    profile.rewardedFillRate = 1;
    profile.bannerFillRate = 1;
    profile.loadLatencyMinSeconds = 0.5;
    profile.loadLatencyMaxSeconds = 1.0;
    profile.seed = 7;
    mediation::SimulatedMediationSdk::Instance().SetProfile(profile);
  } else if (AdsController* controller = AdsController::Instances.Get()) {
    Object::Destroy(controller->gameObject());
  }
  if (state.range(0)) GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
  Engine::RunFrames(kWarmupFrames);
  const bool bannerUp = AdsController::BannerHeightBottom() > 0;
  if (ads != bannerUp) state.SkipWithError(ads ? "the banner did not come up" : "a banner came up without ads");
  const int loadsBefore =
      mediation::SimulatedMediationSdk::Instance().loadRequests(mediation::SimulatedMediationSdk::AdKind::Interstitial);
  bench::MeasureFrames(
      state, [] {}, [] { return true; });
  state.counters["interstitial_loads"] = mediation::SimulatedMediationSdk::Instance().loadRequests(
                                             mediation::SimulatedMediationSdk::AdKind::Interstitial) -
                                         loadsBefore;
  bench::StopGame();
}

void BM_LevelWithBannerAndAdNetworkLoading(benchmark::State& state) { PlayLevel(state, true); }
void BM_LevelWithoutAds(benchmark::State& state) { PlayLevel(state, false); }

// 600 frames: 10 s, with back-off reloads in it. Argument 0: the level as it stands, nobody shooting (steady
// frames); 1: the bot plays it. Run with --benchmark_enable_random_interleaving=true and repetitions
// to compare the two rows on a busy machine.
BENCHMARK(BM_LevelWithBannerAndAdNetworkLoading)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelWithoutAds)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The ads code alone, on an otherwise empty scene: the controller with its networks started, the
// banner up, an interstitial load outstanding all the time (the network takes 1000 s to answer), and a
// component asking for the banner's height every frame as the HUD does. Against the same empty scene
// without ads, the difference is what ads add to any frame.
class BannerReader : public Behaviour {
 public:
  float height = 0;
  void LateUpdate() override { height = AdsController::BannerHeightBottom(); }
};

void AdsAlone(benchmark::State& state, bool ads) {
  Log::SetEnabled(false);
  EngineConfig config;
  config.seed = 7;
  Engine::Init(config);
  SceneManager::CreateScene("Bench");
  GameObject::Create("Hud")->AddComponent<BannerReader>();
  if (ads) {
    mediation::MediationProfile profile;
    profile.loadLatencyMinSeconds = profile.loadLatencyMaxSeconds = 0.5;
    profile.seed = 7;
    mediation::SimulatedMediationSdk::Instance().SetProfile(profile);
    GameObject* root = GameObject::Create("AdsController");
    AdsController* controller = root->AddComponent<AdsController>();
    controller->baseadsList.push_back(GameObject::Create("Max", root->transform())->AddComponent<MaxInstances>());
    controller->baseadsList.push_back(
        GameObject::Create("IronSource", root->transform())->AddComponent<IronSourceIntances>());
    controller->InitAllAdsNetwork();
    Engine::RunFrames(120);  // started, banner up, the rewarded video loaded
    profile.loadLatencyMinSeconds = profile.loadLatencyMaxSeconds = 1000;
    mediation::SimulatedMediationSdk::Instance().SetProfile(profile);
    static_cast<MaxInstances*>(controller->networks()[1])->ShowRewadedVideo();
    Engine::RunFrames(1200);  // shown and closed; its reload now waits on the network
    if (AdsController::BannerHeightBottom() <= 0) state.SkipWithError("the banner did not come up");
  }
  Engine::RunFrames(120);
  // Frames that allocate at all: with ads only those of a banner refresh (a paid impression every 30 s).
  int allocatingFrames = 0;
  uint64_t seen = bench::Allocations();
  bench::MeasureFrames(
      state,
      [&] {
        const uint64_t now = bench::Allocations();
        if (now != seen) ++allocatingFrames;
        seen = now;
      },
      [] { return true; });
  state.counters["allocating_frames"] = allocatingFrames;
  Engine::Shutdown();
  Log::SetEnabled(true);
}

void BM_AdsAloneOnAnEmptyScene(benchmark::State& state) { AdsAlone(state, true); }
void BM_EmptySceneWithoutAds(benchmark::State& state) { AdsAlone(state, false); }

BENCHMARK(BM_AdsAloneOnAnEmptyScene)->Iterations(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptySceneWithoutAds)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace
