// Per-frame cost of the object model: behaviours with and without per-frame hooks, and routines
// that wait. Counters: ns per component per frame, heap allocations per frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace {

class Ticker : public Behaviour {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

class Quiet : public Behaviour {};

class Waiter : public Behaviour {
 public:
  void Start() override { StartCoroutine(Loop()); }
  Coroutine Loop() {
    static const WaitForSeconds wait(0.5f);
    for (;;) {
      co_await wait;
      co_await NextFrame();
    }
  }
};

template <class T>
void Populate(int count) {
  Engine::Init({});
  SceneManager::CreateScene("Bench");
  // A hundred parents of a hundred children each, like a level's figures.
  for (int p = 0; p < count / 100; ++p) {
    GameObject* parent = GameObject::Create("Parent");
    for (int c = 0; c < 100; ++c) GameObject::Create("Child", parent->transform())->AddComponent<T>();
  }
  Engine::RunFrames(2);  // past Start
}

template <class T>
void FrameWith(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Populate<T>(count);
  const uint64_t allocsBefore = bench::Allocations();
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Engine::RunFrames(1);
    ++frames;
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double allocs = static_cast<double>(bench::Allocations() - allocsBefore);
  state.counters["allocs_per_frame"] = benchmark::Counter(allocs / static_cast<double>(frames));
  state.counters["ns_per_component"] = benchmark::Counter(ns / (static_cast<double>(frames) * count));
  Engine::Shutdown();
}

void BM_FrameUpdateHooks(benchmark::State& state) { FrameWith<Ticker>(state); }
void BM_FrameNoHooks(benchmark::State& state) { FrameWith<Quiet>(state); }
void BM_FrameWaitingRoutines(benchmark::State& state) { FrameWith<Waiter>(state); }

BENCHMARK(BM_FrameUpdateHooks)->Arg(10000);
BENCHMARK(BM_FrameNoHooks)->Arg(10000);
BENCHMARK(BM_FrameWaitingRoutines)->Arg(10000);

}  // namespace
