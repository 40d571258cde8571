// What the developer overlay costs a frame of the real main scene, headless, with the bot playing a
// normal level: without the overlay's scene object (as a release build has it), with the overlay
// available but closed (a development build's normal state), and open on its "frame" tab (building
// Dear ImGui's frame every frame; headless draws nothing). Closed must cost nothing: the same frame
// time within noise and the same allocations per frame as without it.
#include <benchmark/benchmark.h>

#include "GameScenario.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/overlay/DebugOverlay.h"
#include "game/combat/Enemy.h"
#include "game/debug/AutoPlayer.h"

using namespace engine;

namespace {

constexpr int kNormalLevel = 19;
constexpr int kWarmupFrames = 120;

enum OverlayCase { kAbsent = 0, kClosed = 1, kOpen = 2 };

void BM_NormalLevelWithOverlay(benchmark::State& state) {
  const auto mode = static_cast<OverlayCase>(state.range(0));
  bench::StartGame(kNormalLevel, "drumlin-bench-overlay");
  if (mode == kAbsent) Object::Destroy(GameObject::Find("DeveloperOverlay"));
  Engine::RunFrames(1);
  if (mode == kOpen) DebugOverlay::SetOpen(true);
  if (DebugOverlay::isAvailable() != (mode != kAbsent) || DebugOverlay::isOpen() != (mode == kOpen)) {
    state.SkipWithError("the overlay is not in the state this case measures");
    bench::StopGame();
    return;
  }
  GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
  Engine::RunFrames(kWarmupFrames);
  state.SetLabel(mode == kAbsent ? "absent" : mode == kClosed ? "closed" : "open");
  bench::MeasureFrames(
      state, [] {}, [] { return !GameObject::FindObjectsOfType<Enemy>().empty(); });
  bench::StopGame();
}

}  // namespace

BENCHMARK(BM_NormalLevelWithOverlay)
    ->ArgName("overlay")
    ->Arg(kAbsent)
    ->Arg(kClosed)
    ->Arg(kOpen)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);
