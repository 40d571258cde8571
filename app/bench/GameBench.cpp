// Whole-game frame cost on the real main scene, headless: a normal level played by the bot, 300
// bullets in flight, and every enemy's body balloon popped in one frame. Each iteration is one
// frame; counters give the frame cost distribution, the share spent in the physics step, heap
// allocations per frame after a 2 s warm-up and the process's peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GameScenario.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/combat/Balloon.h"
#include "game/combat/BulletManager.h"
#include "game/combat/Enemy.h"
#include "game/debug/AutoPlayer.h"
#include "game/debug/Replay.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"

using namespace engine;

namespace {

using bench::MeasureFrames;
using bench::StartGame;
using bench::StopGame;

// The level every scenario plays: an early normal level with five enemies.
constexpr int kNormalLevel = 19;
constexpr int kWarmupFrames = 120;  // 2 s at 60 fps

int LiveEnemies() { return static_cast<int>(GameObject::FindObjectsOfType<Enemy>().size()); }

void BM_NormalLevelPlayedByBot(benchmark::State& state) {
  StartGame(kNormalLevel, "drumlin-bench-game");
  state.counters["enemies"] = LiveEnemies();
  GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
  Engine::RunFrames(kWarmupFrames);
  MeasureFrames(
      state, [] {}, [] { return LiveEnemies() > 0; });
  StopGame();
}

// The same level while a replay is recorded: the recorder must add no allocation to a frame.
void BM_NormalLevelPlayedByBotWhileRecording(benchmark::State& state) {
  StartGame(kNormalLevel, "drumlin-bench-game");
  const std::string file = (std::filesystem::temp_directory_path() / "drumlin-bench.replay").string();
  {
    ReplayRecorder recorder;
    std::string why;
    if (!recorder.Start(file, ReplayHeader{}, why)) {
      state.SkipWithError(("cannot record: " + why).c_str());
      StopGame();
      return;
    }
    state.counters["enemies"] = LiveEnemies();
    GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    Engine::RunFrames(kWarmupFrames);
    MeasureFrames(
        state, [] {}, [] { return LiveEnemies() > 0; });
    recorder.Finish(Time::frameCount(), why);
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  StopGame();
}

void BM_ThreeHundredBulletsInFlight(benchmark::State& state) {
  StartGame(kNormalLevel, "drumlin-bench-game");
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
  StartGame(kNormalLevel, "drumlin-bench-game");
  Engine::RunFrames(kWarmupFrames);
  bool popped = false;
  MeasureFrames(
      state,
      [&] {
        if (popped) return;
        popped = true;
        for (Balloon* b : GameObject::FindObjectsOfType<Balloon>())
          if (b->BodyPart == BalloonBodyPart::Body && !b->isExploded) b->ExplodeAnim();
      },
      [] { return true; });
  StopGame();
}

// 600 frames: 10 s of play, long enough for the destruction chains and a level change.
BENCHMARK(BM_NormalLevelPlayedByBot)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NormalLevelPlayedByBotWhileRecording)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeHundredBulletsInFlight)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryBodyBalloonPoppedInOneFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
