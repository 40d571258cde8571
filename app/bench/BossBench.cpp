// The largest boss of small balloons on the real main scene, headless: the fight played by the bot with
// rockets coming in bursts from the first frame, and the death cascade that pops every balloon left.
// Each iteration is one frame; the counters are those of the game scenarios: the frame cost
// distribution, the frame cost over the physics step's own, heap allocations per frame after the
// warm-up and the process's peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "GameScenario.h"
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

namespace {

using bench::MeasureFrames;
using bench::StartGame;
using bench::StopGame;

// The level of the largest boss in the boss list.
constexpr int kColossusLevel = 20;
constexpr int kWarmupFrames = 120;  // 2 s at 60 fps

Boss* StartBossFight() {
  StartGame(kColossusLevel, "drumlin-bench-boss");
  // No gun offer in the way of the fight.
  if (Manager* manager = Manager::Instance.Get()) manager->canSuggest = false;
  Engine::RunFrames(kWarmupFrames);
  return GameObject::FindObjectOfType<Boss>();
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
  MeasureFrames(
      state, [&] { mostRockets = std::max(mostRockets, FlyingRockets()); }, [&] { return ref && !ref->bossDie; });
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
  MeasureFrames(
      state,
      [&] {
        if (started || !ref) return;
        started = true;
        ref->health_level = Boss::kMiniBalloonDamage;
        for (MiniBalloon* b : GameObject::FindObjectsOfType<MiniBalloon>())
          if (!b->isExploded && !b->heartBalloon) {
            b->ExplodeAnim();
            break;
          }
      },
      [] { return LiveMiniBalloons() > 0; });
  StopGame();
}

// 900 frames: 15 s, the whole fight; 600 frames: the 301 pops of the cascade and the wait after it.
BENCHMARK(BM_ColossusFightWithRocketBursts)->Iterations(900)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColossusDeathCascade)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
