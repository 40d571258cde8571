// Per-frame cost of running tweens, and whether steady tween traffic allocates. Counters: ns per
// tween per frame, heap allocations per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

std::vector<Transform*> MakeTargets(int count) {
  Engine::Init({});
  SceneManager::CreateScene("Bench");
  std::vector<Transform*> targets;
  targets.reserve(static_cast<size_t>(count));
  GameObject* root = GameObject::Create("Root");
  for (int i = 0; i < count; ++i) targets.push_back(GameObject::Create("T", root->transform())->transform());
  return targets;
}

template <class Body>
void MeasureFrames(benchmark::State& state, double perFrameUnits, Body&& body) {
  const uint64_t allocsBefore = bench::Allocations();
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    body();
    Engine::RunFrames(1);
    ++frames;
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double allocs = static_cast<double>(bench::Allocations() - allocsBefore);
  state.counters["allocs_per_frame"] = benchmark::Counter(allocs / static_cast<double>(frames));
  state.counters["ns_per_tween"] = benchmark::Counter(ns / (static_cast<double>(frames) * perFrameUnits));
}

// Endless tweens of every kind the game runs at once: moves, incremental spins, paths and pulses.
void BM_TweenRunning(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<Transform*> targets = MakeTargets(count);
  const std::vector<Vector3> path{{1, 2, 0}, {3, 0, 1}, {5, 2, 2}, {7, 0, 0}};
  for (int i = 0; i < count; ++i) {
    Transform* t = targets[static_cast<size_t>(i)];
    switch (i % 4) {
      case 0: Tween::Move(t, {5, 5, 5}, 1.5f).SetLoops(-1); break;
      case 1:
        Tween::LocalRotate(t, {0, 0, 360}, 7, RotateMode::FastBeyond360).SetLoops(-1, LoopType::Incremental);
        break;
      case 2: Tween::Path(t, path, 4).SetLoops(-1); break;
      case 3:
        Sequence::Create().Append(Tween::Scale(t, 1.2f, 0.5f)).Append(Tween::Scale(t, 1.0f, 0.5f)).SetLoops(-1);
        break;
    }
  }
  Engine::RunFrames(120);  // past every start-up and the first loop wraps
  MeasureFrames(state, count, [] {});
  Engine::Shutdown();
}

// Short tweens made and finished every frame, the way pops and slides come and go: once the pool
// has grown to the busiest frame, none of this allocates.
void BM_TweenChurn(benchmark::State& state) {
  const int perFrame = static_cast<int>(state.range(0));
  std::vector<Transform*> targets = MakeTargets(perFrame);
  auto spawn = [&targets] {
    for (Transform* t : targets) Tween::MoveY(t, 3, 0.1f).SetEase(Ease::OutSine);
  };
  for (int i = 0; i < 30; ++i) {
    spawn();
    Engine::RunFrames(1);
  }
  MeasureFrames(state, perFrame, spawn);
  Engine::Shutdown();
}

BENCHMARK(BM_TweenRunning)->Arg(2000);
BENCHMARK(BM_TweenChurn)->Arg(200);

}  // namespace
