// The largest boss of small balloons on the real main scene, headless: the fight played by the bot with
// rockets coming in bursts from the first frame, and the death cascade that pops every balloon left.
// Each iteration is one frame; the counters are those of the game scenarios: the frame cost
// distribution, the frame cost over the physics step's own, heap allocations per frame after the
// warm-up and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/combat/BalloonRocket.h"
#include "game/combat/Boss.h"
#include "game/combat/MiniBalloon.h"
#include "game/combat/RocketManager.h"
#include "game/debug/AutoPlayer.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// Times the physics step from just before it to just after it in each fixed step (outside the game
// scenarios' own probes, which add nothing worth counting).
Clock::time_point gStepStart;
double gPhysicsNs = 0;
class PhysicsProbeBefore : public FrameSystem {
 public:
  void FixedStep(float) override { gStepStart = Clock::now(); }
};
class PhysicsProbeAfter : public FrameSystem {
 public:
  void FixedStep(float) override {
    gPhysicsNs += std::chrono::duration<double, std::nano>(Clock::now() - gStepStart).count();
  }
};
SystemRegistrar gBefore(98, [] { return std::unique_ptr<FrameSystem>(new PhysicsProbeBefore); });
SystemRegistrar gAfter(102, [] { return std::unique_ptr<FrameSystem>(new PhysicsProbeAfter); });

// The level of the largest boss in the boss list.
constexpr int kColossusLevel = 20;
constexpr int kWarmupFrames = 120;  // 2 s at 60 fps

Boss* StartBossFight() {
  Log::SetEnabled(false);
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "drumlin-bench-boss";
  std::filesystem::remove_all(dir);
  KeyValueStore::Open(dir);
  EngineConfig config;
  config.seed = 7;
  config.virtualClockStart = 1767225600LL * 1000000LL;
  Engine::Init(config);
  UserData::SetCurrentLevel(kColossusLevel);
  SceneManager::LoadScene("Drumlin");
  Engine::RunFrames(2);
  // No gun offer in the way of the fight.
  if (Manager* manager = Manager::Instance.Get()) manager->canSuggest = false;
  Engine::RunFrames(kWarmupFrames);
  return GameObject::FindObjectOfType<Boss>();
}

void StopGame() {
  Engine::Shutdown();
  KeyValueStore::Close();
  Log::SetEnabled(true);
}

int LiveMiniBalloons() {
  int n = 0;
  for (MiniBalloon* b : GameObject::FindObjectsOfType<MiniBalloon>()) n += b->isExploded ? 0 : 1;
  return n;
}

int FlyingRockets() {
  int n = 0;
  if (GameObject* go = GameObject::Find("RocketManager"))
    if (RocketManager* rockets = go->GetComponent<RocketManager>())
      for (const auto& ref : rockets->rocketListIngame())
        if (BalloonRocket* r = ref.Get(); r && !r->canUse && r->isActiveAndEnabled()) ++n;
  return n;
}

// Runs the benchmark's frames, calling `beforeFrame` ahead of each; only frames for which `counts`
// holds at their start enter the statistics.
template <class F, class C>
void MeasureFrames(benchmark::State& state, F&& beforeFrame, C&& counts) {
  std::vector<double> frameNs;
  frameNs.reserve(static_cast<size_t>(state.max_iterations));
  double physicsNs = 0, allocs = 0;
  for (auto _ : state) {
    beforeFrame();
    const bool count = counts();
    const double physicsBefore = gPhysicsNs;
    const uint64_t allocsBefore = bench::Allocations();
    const auto t0 = Clock::now();
    Engine::RunFrames(1);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    if (!count) continue;
    frameNs.push_back(ns);
    physicsNs += gPhysicsNs - physicsBefore;
    allocs += static_cast<double>(bench::Allocations() - allocsBefore);
  }
  if (frameNs.empty()) {
    state.SkipWithError("no frame was measured");
    return;
  }
  std::vector<double> sorted = frameNs;
  std::sort(sorted.begin(), sorted.end());
  const double n = static_cast<double>(sorted.size());
  const double total = std::accumulate(sorted.begin(), sorted.end(), 0.0);
  auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * (n - 1)))]; };
  state.counters["frames_measured"] = n;
  state.counters["frame_mean_us"] = total / n / 1e3;
  state.counters["frame_median_us"] = at(0.5) / 1e3;
  state.counters["frame_p99_us"] = at(0.99) / 1e3;
  state.counters["frame_max_us"] = sorted.back() / 1e3;
  state.counters["physics_share"] = total > 0 ? physicsNs / total : 0;
  state.counters["frame_per_physics"] = physicsNs > 0 ? total / physicsNs : 0;
  state.counters["allocs_per_frame"] = allocs / n;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The bot fights the colossus while it fires single rockets and, its health held low from the start,
// bursts too. Frames count while the boss stands.
void BM_ColossusFightWithRocketBursts(benchmark::State& state) {
  Boss* boss = StartBossFight();
  if (!boss || !boss->NewBoss) {
    state.SkipWithError("level 20 has no boss of small balloons");
    StopGame();
    return;
  }
  Ref<Boss> ref(boss);
  state.counters["small_balloons"] = LiveMiniBalloons();
  boss->isLowHealth = true;
  GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
  int mostRockets = 0;
  MeasureFrames(state, [&] { mostRockets = std::max(mostRockets, FlyingRockets()); },
                [&] { return ref && !ref->bossDie; });
  state.counters["most_rockets_flying"] = mostRockets;
  StopGame();
}

// The colossus at its last health point: one pop starts the cascade, which pops every balloon left
// 0.01 s apart. Frames count while the cascade runs.
void BM_ColossusDeathCascade(benchmark::State& state) {
  Boss* boss = StartBossFight();
  if (!boss || !boss->NewBoss) {
    state.SkipWithError("level 20 has no boss of small balloons");
    StopGame();
    return;
  }
  Ref<Boss> ref(boss);
  state.counters["small_balloons"] = LiveMiniBalloons();
  bool started = false;
  MeasureFrames(state, [&] {
    if (started || !ref) return;
    started = true;
    ref->health_level = Boss::kMiniBalloonDamage;
    for (MiniBalloon* b : GameObject::FindObjectsOfType<MiniBalloon>())
      if (!b->isExploded && !b->heartBalloon) {
        b->ExplodeAnim();
        break;
      }
  }, [] { return LiveMiniBalloons() > 0; });
  StopGame();
}

// 900 frames: 15 s, the whole fight; 600 frames: the 301 pops of the cascade and the wait after it.
BENCHMARK(BM_ColossusFightWithRocketBursts)->Iterations(900)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColossusDeathCascade)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
