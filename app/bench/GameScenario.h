#pragma once
// What the headless game scenarios share: booting the main scene on a fresh store, timing the
// physics step, and running and reporting the measured frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"

namespace bench {

// Time spent inside the physics step since the process started, in ns (probes on either side of it).
double PhysicsNs();

// Boots the main scene at `level` on a fresh store in the temp folder `storeName`, log off.
void StartGame(int level, std::string_view storeName);
void StopGame();

// The counters of the measured frames: cost distribution, physics share, allocations, peak memory.
void ReportFrames(benchmark::State& state, std::vector<double>& frameNs, double physicsNs, double allocs);

// Runs the benchmark's frames, calling `beforeFrame` ahead of each; only frames for which `counts`
// holds at their start enter the statistics.
template <class F, class C>
void MeasureFrames(benchmark::State& state, F&& beforeFrame, C&& counts) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> frameNs;
  frameNs.reserve(static_cast<size_t>(state.max_iterations));
  double physicsNs = 0, allocs = 0;
  for (auto _ : state) {
    beforeFrame();
    const bool count = counts();
    const double physicsBefore = PhysicsNs();
    const uint64_t allocsBefore = Allocations();
    const auto t0 = Clock::now();
    engine::Engine::RunFrames(1);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    if (!count) continue;
    frameNs.push_back(ns);
    physicsNs += PhysicsNs() - physicsBefore;
    allocs += static_cast<double>(Allocations() - allocsBefore);
  }
  ReportFrames(state, frameNs, physicsNs, allocs);
}

}  // namespace bench
