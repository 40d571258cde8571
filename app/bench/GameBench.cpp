// Whole-game frame cost on the real main scene, headless: a normal level played by the bot, 300
// bullets in flight, and every enemy's body balloon popped in one frame. Each iteration is one
// frame; counters give the frame cost distribution, the share spent in the physics step, heap
// allocations per frame after a 2 s warm-up and the process's peak memory.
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
#include "engine/prefs/KeyValueStore.h"
#include "game/combat/Balloon.h"
#include "game/combat/BulletManager.h"
#include "game/combat/Enemy.h"
#include "game/debug/AutoPlayer.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// Times the physics step: one probe runs just before the physics world in each fixed step, the
// other just after it.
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
SystemRegistrar gBefore(99, [] { return std::unique_ptr<FrameSystem>(new PhysicsProbeBefore); });
SystemRegistrar gAfter(101, [] { return std::unique_ptr<FrameSystem>(new PhysicsProbeAfter); });

// The level every scenario plays: an early normal level with five enemies.
constexpr int kNormalLevel = 19;
constexpr int kWarmupFrames = 120;  // 2 s at 60 fps

// Boots the main scene on a fresh store at a given level.
void StartGame(int level) {
  Log::SetEnabled(false);
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "drumlin-bench-game";
  std::filesystem::remove_all(dir);
  KeyValueStore::Open(dir);
  EngineConfig config;
  config.seed = 7;
  config.virtualClockStart = 1767225600LL * 1000000LL;
  Engine::Init(config);
  UserData::SetCurrentLevel(level);
  SceneManager::LoadScene("Drumlin");
  Engine::RunFrames(2);
}

void StopGame() {
  Engine::Shutdown();
  KeyValueStore::Close();
  Log::SetEnabled(true);
}

int LiveEnemies() { return static_cast<int>(GameObject::FindObjectsOfType<Enemy>().size()); }

// Runs the benchmark's frames, calling `beforeFrame` ahead of each, and reports the counters.
// Only frames for which `counts` holds at their start enter the statistics (the normal level
// counts frames while enemies are alive, leaving out the level-complete wait and the next build).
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
  gPhysicsNs = physicsNs;
  state.counters["frames_measured"] = static_cast<double>(frameNs.size());
  std::vector<double> sorted = frameNs;
  std::sort(sorted.begin(), sorted.end());
  const double n = static_cast<double>(sorted.size());
  const double total = std::accumulate(sorted.begin(), sorted.end(), 0.0);
  auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * (n - 1)))]; };
  state.counters["frame_mean_us"] = total / n / 1e3;
  state.counters["frame_median_us"] = at(0.5) / 1e3;
  state.counters["frame_p99_us"] = at(0.99) / 1e3;
  state.counters["frame_max_us"] = sorted.back() / 1e3;
  state.counters["physics_share"] = total > 0 ? gPhysicsNs / total : 0;
  state.counters["frame_per_physics"] = gPhysicsNs > 0 ? total / gPhysicsNs : 0;
  state.counters["allocs_per_frame"] = allocs / n;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_NormalLevelPlayedByBot(benchmark::State& state) {
  StartGame(kNormalLevel);
  state.counters["enemies"] = LiveEnemies();
  GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
  Engine::RunFrames(kWarmupFrames);
  MeasureFrames(state, [] {}, [] { return LiveEnemies() > 0; });
  StopGame();
}

void BM_ThreeHundredBulletsInFlight(benchmark::State& state) {
  StartGame(kNormalLevel);
  Manager* manager = Manager::Instance.Get();
  BulletManager* bullets = GameObject::FindObjectOfType<BulletManager>();
  if (!manager || !bullets || !manager->muzzleTransform) {
    state.SkipWithError("main scene lacks Manager, BulletManager or the muzzle");
    StopGame();
    return;
  }
  // Two bullets a frame at 60 fps with a 2.5 s life keep about 300 in the air, fanned over the sky.
  int shot = 0;
  auto fire = [&] {
    for (int i = 0; i < 2; ++i, ++shot) {
      const float x = static_cast<float>(shot % 21 - 10) * 4.0f;
      const float y = static_cast<float>(shot % 13) * 3.0f + 10.0f;
      bullets->Shoot(Vector3(x, y, -100.0f), manager->muzzleTransform.Get(), true, false, manager->current_gun_name);
    }
  };
  for (int f = 0; f < kWarmupFrames + 30; ++f) {
    fire();
    Engine::RunFrames(1);
  }
  MeasureFrames(state, fire, [] { return true; });
  StopGame();
}

void BM_EveryBodyBalloonPoppedInOneFrame(benchmark::State& state) {
  StartGame(kNormalLevel);
  Engine::RunFrames(kWarmupFrames);
  bool popped = false;
  MeasureFrames(state, [&] {
    if (popped) return;
    popped = true;
    for (Balloon* b : GameObject::FindObjectsOfType<Balloon>())
      if (b->BodyPart == BalloonBodyPart::Body && !b->isExploded) b->ExplodeAnim();
  }, [] { return true; });
  StopGame();
}

// 600 frames: 10 s of play, long enough for the destruction chains and a level change.
BENCHMARK(BM_NormalLevelPlayedByBot)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeHundredBulletsInFlight)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryBodyBalloonPoppedInOneFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
