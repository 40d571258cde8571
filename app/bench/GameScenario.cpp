/*
 * Boots and stops the game for a benchmark, times the physics step and turns measured frames into
 * counters. Two registered frame systems share a start time and a running total; the total is
 * never reset, so a caller takes the difference of two PhysicsNs readings. StartGame comes first,
 * then the measured frames, and StopGame ends the scenario.
 */
#include "GameScenario.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/playerdata/UserData.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// One probe runs just before the physics world in each fixed step, the other just after it.
Clock::time_point gStepStart;
double gPhysicsNs = 0;
class PhysicsProbeBefore : public engine::FrameSystem {
 public:
  void FixedStep(float) override { gStepStart = Clock::now(); }
};
class PhysicsProbeAfter : public engine::FrameSystem {
 public:
  void FixedStep(float) override {
    // Adds up, so a frame with several fixed steps contributes all of them.
    gPhysicsNs += std::chrono::duration<double, std::nano>(Clock::now() - gStepStart).count();
  }
};
engine::SystemRegistrar gBefore(99, [] { return std::unique_ptr<engine::FrameSystem>(new PhysicsProbeBefore); });
engine::SystemRegistrar gAfter(101, [] { return std::unique_ptr<engine::FrameSystem>(new PhysicsProbeAfter); });

}  // namespace

double PhysicsNs() { return gPhysicsNs; }

void StartGame(int level, std::string_view storeName) {
  engine::Log::SetEnabled(false);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / std::string(storeName);
  // Must precede Open, so that no progress from an earlier run is loaded; a missing directory is
  // no error here.
  std::filesystem::remove_all(dir);
  engine::KeyValueStore::Open(dir);
  engine::EngineConfig config;
  // The fixed seed and clock start give every run the same starting conditions.
  config.seed = 7;
  config.virtualClockStart = 1767225600LL * 1000000LL;
  engine::Engine::Init(config);
  UserData::SetCurrentLevel(level);
  engine::SceneManager::LoadScene("Drumlin");
  engine::Engine::RunFrames(2);
}

void StopGame() {
  // Reverses StartGame: the engine shuts down while the store is still open.
  engine::Engine::Shutdown();
  engine::KeyValueStore::Close();
  engine::Log::SetEnabled(true);
}

// Sorts the caller's vector in place. physicsNs and allocs must be sums over the same frames as
// frameNs.
void ReportFrames(benchmark::State& state, std::vector<double>& frameNs, double physicsNs, double allocs) {
  if (frameNs.empty()) {
    state.SkipWithError("no frame was measured");
    return;
  }
  std::sort(frameNs.begin(), frameNs.end());
  const double n = static_cast<double>(frameNs.size());
  const double total = std::accumulate(frameNs.begin(), frameNs.end(), 0.0);
  // Rounds down to a measured frame: with 600 frames, 0.5 picks index 299 and 0.99 picks index
  // 593.
  auto at = [&](double q) { return frameNs[std::min(frameNs.size() - 1, static_cast<size_t>(q * (n - 1)))]; };
  state.counters["frames_measured"] = n;
  state.counters["frame_mean_us"] = total / n / 1e3;
  state.counters["frame_median_us"] = at(0.5) / 1e3;
  state.counters["frame_p99_us"] = at(0.99) / 1e3;
  state.counters["frame_max_us"] = frameNs.back() / 1e3;
  state.counters["physics_share"] = total > 0 ? physicsNs / total : 0;
  // The inverse of the share: 4 ms of physics in 10 ms of frames gives 0.4 above and 2.5 here.
  state.counters["frame_per_physics"] = physicsNs > 0 ? total / physicsNs : 0;
  state.counters["allocs_per_frame"] = allocs / n;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The peak belongs to the whole process, so a later benchmark never reports less than an earlier
  // one.
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench
