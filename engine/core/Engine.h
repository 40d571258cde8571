#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

// A subsystem that takes part in the frame (input, physics, tweens, rendering, audio). The core knows
// nothing else of it.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void BeginFrame() {}                // input for the frame
  virtual void FixedStep(float /*dt*/) {}     // physics step and its contact hooks
  virtual void AfterRoutines() {}            // tweens
  virtual void Render() {}
  virtual void EndFrame() {}
};

enum class RunMode { Headless, Window };

struct EngineConfig {
  RunMode mode = RunMode::Headless;
  float headlessFrameDelta = 1.0f / 60.0f;
  uint64_t seed = 1;
  // Start of the virtual clocks in headless mode (microseconds since 1970 UTC); 0 keeps the real clocks.
  int64_t virtualClockStart = 0;
};

class Engine {
 public:
  // Sets up time, clocks, randomness and the scene reader. Safe to call again after Shutdown.
  static void Init(const EngineConfig& config = {});
  // Unloads every scene (with destroy hooks) and clears every queue.
  static void Shutdown();
  static const EngineConfig& config();

  static void AddSystem(FrameSystem* system);
  static void RemoveSystem(FrameSystem* system);

  // One frame whose unscaled duration is `unscaledDelta` seconds, in the engine's frame order.
  static void Frame(double unscaledDelta);
  // Headless simulation: `count` frames of the fixed delta, advancing the virtual clocks with them.
  static void RunFrames(int count);
  // Simulates until the predicate holds or `maxFrames` have run; answers whether it held.
  template <class F>
  static bool RunUntil(F&& predicate, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (predicate()) return true;
      RunFrames(1);
    }
    return predicate();
  }
  // Real time: frames paced by the target frame rate until quit or `maxFrames` (0 = no limit).
  static void RunRealtime(int64_t maxFrames = 0);

  // Largest frame delta fed to game time, so a stall does not teleport the game.
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;
};

}  // namespace engine
