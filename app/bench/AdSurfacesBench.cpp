// What the in-level ad surfaces cost a frame, on the real main scene headless: the first level of a run,
// where all four show, the rocket and the balloon move and the network measures each surface every
// frame for its impressions; and the same level with the surfaces switched off. Counters as the other
// game scenarios, plus the impressions counted in the level's 7 s. The steady frame should allocate
// nothing more with the surfaces than without them.
#include <benchmark/benchmark.h>

#include "GameScenario.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/ads/AdmixBannerController.h"
#include "platform/ingameads/InGameAds.h"

using namespace engine;

namespace {

// Five enemies; the nearest reaches the player after about 8 s, so 2 s of warm-up and 5 s measured stay
// inside one level.
constexpr int kLevel = 19;
constexpr int kWarmupFrames = 120;

void Run(benchmark::State& state, bool surfaces) {
  bench::StartGame(kLevel, "drumlin-bench-surfaces");
  const int before = InGameAds::impressionCount();
  Engine::RunFrames(kWarmupFrames);
  if (!surfaces)
    for (AdmixBannerController* c : GameObject::FindObjectsOfType<AdmixBannerController>())
      c->gameObject()->SetActive(false);
  bench::MeasureFrames(
      state, [] {}, [] { return true; });
  if (surfaces) state.counters["impressions"] = InGameAds::impressionCount() - before;
  bench::StopGame();
}

void BM_LevelWithAdSurfaces(benchmark::State& state) { Run(state, true); }
void BM_LevelWithoutAdSurfaces(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_LevelWithAdSurfaces)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelWithoutAdSurfaces)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
