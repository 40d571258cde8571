// Steady shooting and popping: once the bullet and pop-effect lists have grown to the most ever in
// flight, a shot or a pop should make nothing new. Counters: heap allocations and ns per shot (or pop),
// frames included; list sizes at the end.
#include <benchmark/benchmark.h>

#include <chrono>

#include "AllocationCounter.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/BulletManager.h"
#include "game/core/EventManager.h"

using namespace engine;

namespace {

struct CombatScene {
  BulletManager* bullets = nullptr;
  BalloonEffectManager* effects = nullptr;
  Transform* muzzle = nullptr;
};

CombatScene MakeScene() {
  Engine::Init({});
  SceneManager::CreateScene("Bench");
  GameObject::Create("EventManager")->AddComponent<EventManager>();
  GameObject* root = Instantiate(*Resources::Load<Template>("Scene/Combat"));
  CombatScene s;
  s.bullets = root->transform()->Find("BulletManager")->gameObject()->GetComponent<BulletManager>();
  s.effects = root->transform()->Find("BalloonEffectManager")->gameObject()->GetComponent<BalloonEffectManager>();
  s.muzzle = GameObject::Create("Muzzle")->transform();
  Engine::RunFrames(1);
  return s;
}

// Automatic fire: a shot every `framesPerShot` frames, sweeping the aim a little so bullets spread.
void BM_ShotSteadyState(benchmark::State& state) {
  const int framesPerShot = static_cast<int>(state.range(0));
  CombatScene s = MakeScene();
  int n = 0;
  auto shoot = [&] {
    const float dx = static_cast<float>(n++ % 21 - 10);
    s.bullets->Shoot({dx, 0, 100}, s.muzzle, true, false, GunName::SMG1);
    Engine::RunFrames(framesPerShot);
  };
  // Two bullet lives of firing: the list has reached its size and every buffer its capacity.
  for (int i = 0; i < 2 * 150 / framesPerShot + 2; ++i) shoot();
  const uint64_t allocsBefore = bench::Allocations();
  int64_t shots = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    shoot();
    ++shots;
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters["allocs_per_shot"] =
      benchmark::Counter(static_cast<double>(bench::Allocations() - allocsBefore) / static_cast<double>(shots));
  state.counters["ns_per_shot"] = benchmark::Counter(ns / static_cast<double>(shots));
  state.counters["bullets"] = benchmark::Counter(static_cast<double>(s.bullets->bullets().size()));
  Engine::Shutdown();
}

// A pop cascade: one burst every `framesPerPop` frames.
void BM_PopEffectSteadyState(benchmark::State& state) {
  const int framesPerPop = static_cast<int>(state.range(0));
  CombatScene s = MakeScene();
  auto pop = [&] {
    s.effects->Ex({0, 1, 10}, Color(0.9f, 0.3f, 0.2f, 1), false);
    Engine::RunFrames(framesPerPop);
  };
  for (int i = 0; i < 2 * 60 / framesPerPop + 2; ++i) pop();
  const uint64_t allocsBefore = bench::Allocations();
  int64_t pops = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    pop();
    ++pops;
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters["allocs_per_pop"] =
      benchmark::Counter(static_cast<double>(bench::Allocations() - allocsBefore) / static_cast<double>(pops));
  state.counters["ns_per_pop"] = benchmark::Counter(ns / static_cast<double>(pops));
  state.counters["effects"] = benchmark::Counter(static_cast<double>(s.effects->balloonFxes().size()));
  Engine::Shutdown();
}

BENCHMARK(BM_ShotSteadyState)->Arg(4)->Arg(1);
BENCHMARK(BM_PopEffectSteadyState)->Arg(3);

}  // namespace
