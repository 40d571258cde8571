#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

// Registers a subsystem factory from a static initialiser:
//   static engine::SystemRegistrar reg(100, [] { return std::unique_ptr<engine::FrameSystem>(new PhysicsWorld); });
struct SystemRegistrar;

// A subsystem that takes part in the frame (input, physics, tweens, rendering, audio). The core knows
// nothing else of it.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void BeginFrame() {}             // input for the frame
  virtual void FixedStep(float /*dt*/) {}  // physics step and its contact hooks
  virtual void AfterRoutines() {}          // tweens
  virtual void Render() {}
  virtual void EndFrame() {}
};

enum class RunMode { Headless, Window };

struct EngineConfig {
  RunMode mode = RunMode::Headless;
  // A window run stepped like a simulation: RunFrames drives it, every clock is virtual and background
  // scene loads finish on the frame that started them, so the same seed gives the same frames.
  bool fixedStep = false;
  // The length of a simulated frame (headless, or a window with fixedStep).
  float simulatedFrameDelta = 1.0f / 60.0f;
  uint64_t seed = 1;
  // Start of the virtual clocks (microseconds since 1970 UTC); 0 starts them at the real wall time. A
  // given start also puts the virtual device in UTC, so local times of day repeat on any machine.
  int64_t virtualClockStart = 0;
};

class Engine {
 public:
  // Runs every run reset of ProcessState (engine/core/ProcessState.h), then sets up the run from
  // `config` (seed, clocks, run mode, scene reader) and creates the frame subsystems. Safe to call
  // again after Shutdown.
  static void Init(const EngineConfig& config = {});
  // Unloads every scene (with destroy hooks), clears the routines, the world and the dispatcher's
  // queue, destroys the frame subsystems, and last runs every run reset of ProcessState.
  static void Shutdown();
  static const EngineConfig& config();
  // Frames of a fixed length on virtual clocks: headless, or a window with fixedStep.
  static bool simulated();

  static void AddSystem(FrameSystem* system);
  static void RemoveSystem(FrameSystem* system);

  // Engine subsystems (input, physics, tweens, audio, rendering) register a factory from a static
  // registrar: Init creates one of each, in ascending `order` (which is also their order within
  // each frame phase), and Shutdown destroys them. Suggested orders: input 0, physics 100,
  // tweens 200, audio 300, rendering 400.
  using SystemFactory = std::unique_ptr<FrameSystem> (*)();
  static void RegisterSystemFactory(int order, SystemFactory factory);
  // The live subsystem of type T created from a factory, or nullptr.
  template <class T>
  static T* GetSystem() {
    for (auto& s : ownedSystems())
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  static const std::vector<std::unique_ptr<FrameSystem>>& ownedSystems();

  // One frame whose unscaled duration is `unscaledDelta` seconds, in the engine's frame order. A window
  // paces its real-time frames itself (the game's frame pacer) and calls this once per frame.
  static void Frame(double unscaledDelta);
  // Simulation (headless, or a fixed-step window): `count` frames of the simulated delta, advancing the
  // virtual clocks with them.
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

  // Largest frame delta fed to game time, so a stall does not teleport the game.
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;
};

struct SystemRegistrar {
  SystemRegistrar(int order, Engine::SystemFactory factory) { Engine::RegisterSystemFactory(order, factory); }
};

}  // namespace engine
