#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/core/AllocationCounter.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameStats.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

EngineConfig gConfig;
std::vector<FrameSystem*> gSystems;

struct FactoryEntry {
  int order;
  Engine::SystemFactory factory;
};
// Function-local so registrars in any translation unit may run first.
std::vector<FactoryEntry>& Factories() {
  static std::vector<FactoryEntry> factories;
  return factories;
}
std::vector<std::unique_ptr<FrameSystem>>& Owned() {
  static std::vector<std::unique_ptr<FrameSystem>> owned;
  return owned;
}

}  // namespace

void Engine::Init(const EngineConfig& config) {
  // Process-wide state back to its start-up values first, so the run's own set-up below wins.
  ProcessState::ResetRun();
  gConfig = config;
  Random::InitState(config.seed);
  Application::SetHeadless(config.mode == RunMode::Headless);
  // A simulated run reads no real clock and waits for no thread's timing: the wall, unbiased and
  // local clocks move with its frames, and a background load finishes on the frame that started it.
  if (simulated() && config.virtualClockStart != 0)
    Clock::UseVirtual(config.virtualClockStart, Clock::Zone::Utc);
  else if (simulated())
    Clock::UseVirtual(Clock::WallMicros(), Clock::Zone::Device);
  else
    Clock::UseReal();
  SceneManager::SetDeterministic(simulated());
  SceneManager::UseDefaultReader();

  // Subsystems from a previous Init go first, so every run starts from fresh state.
  for (auto& s : Owned()) RemoveSystem(s.get());
  Owned().clear();
  auto factories = Factories();
  std::stable_sort(factories.begin(), factories.end(),
                   [](const FactoryEntry& a, const FactoryEntry& b) { return a.order < b.order; });
  for (auto& f : factories) {
    Owned().push_back(f.factory());
    AddSystem(Owned().back().get());
  }
}

void Engine::RegisterSystemFactory(int order, SystemFactory factory) { Factories().push_back({order, factory}); }

const std::vector<std::unique_ptr<FrameSystem>>& Engine::ownedSystems() { return Owned(); }

void Engine::Shutdown() {
  SceneManager::UnloadAll();
  RoutineScheduler::Get().Reset();
  World::Get().Reset();
  MainThreadDispatcher::Clear();
  gSystems.clear();
  // Destroyed after the scenes, whose components may still talk to them while being destroyed.
  for (auto it = Owned().rbegin(); it != Owned().rend(); ++it) it->reset();
  Owned().clear();
  // Last: destroy hooks and subsystems may still read process-wide state while the run comes down.
  ProcessState::ResetRun();
}

const EngineConfig& Engine::config() { return gConfig; }

bool Engine::simulated() { return gConfig.mode == RunMode::Headless || gConfig.fixedStep; }

void Engine::AddSystem(FrameSystem* system) {
  if (std::find(gSystems.begin(), gSystems.end(), system) == gSystems.end()) gSystems.push_back(system);
}

void Engine::RemoveSystem(FrameSystem* system) { std::erase(gSystems, system); }

namespace {
using Steady = std::chrono::steady_clock;
double Since(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }
}  // namespace

void Engine::Frame(double unscaledDelta) {
  // Timed only while asked for (the developer overlay): off, a frame never reads the clock.
  const bool timed = FrameStats::_timing;
  FrameTimings timings;
  Steady::time_point frameStart, phaseStart;
  uint64_t allocationsBefore = 0;
  if (timed) {
    frameStart = phaseStart = Steady::now();
    allocationsBefore = AllocationCounter::total();
  }
  World& world = World::Get();
  RoutineScheduler& routines = RoutineScheduler::Get();

  const double dt = std::clamp(unscaledDelta, 0.0, kMaximumDeltaTime);
  Time::_unscaledDeltaTime = static_cast<float>(dt);
  Time::_deltaTime = static_cast<float>(dt * Time::_timeScale);
  Time::_smoothDeltaTime = Time::_frameCount == 0
                               ? Time::_deltaTime
                               : Time::_smoothDeltaTime + (Time::_deltaTime - Time::_smoothDeltaTime) * 0.2f;
  Time::_time += Time::_deltaTime;
  Time::_unscaledTime += dt;
  Time::_realtimeSinceStartup += dt;
  ++Time::_frameCount;

  for (FrameSystem* s : gSystems) s->BeginFrame();
  SceneManager::Update();
  world.RunStarts();

  // As many fixed steps as fit the game time that has passed.
  if (timed) phaseStart = Steady::now();
  const double fixed = Time::_fixedDeltaTime;
  while (Time::_fixedTime + fixed <= Time::_time + 1e-9) {
    Time::_fixedTime += fixed;
    Time::_inFixedStep = true;
    world.RunFixedUpdate();
    for (FrameSystem* s : gSystems) s->FixedStep(static_cast<float>(fixed));
    Time::_inFixedStep = false;
    ++timings.fixedSteps;
  }
  if (timed) {
    timings.fixedStepSeconds = Since(phaseStart);
    phaseStart = Steady::now();
  }

  MainThreadDispatcher::RunPending();
  world.RunUpdate();
  routines.ResumeFrame();
  for (FrameSystem* s : gSystems) s->AfterRoutines();
  world.RunLateUpdate();
  world.FlushDestroyed();
  if (timed) {
    timings.updateSeconds = Since(phaseStart);
    phaseStart = Steady::now();
  }
  for (FrameSystem* s : gSystems) s->Render();
  if (timed) timings.renderSeconds = Since(phaseStart);
  routines.ResumeEndOfFrame();
  world.FlushDestroyed();
  for (FrameSystem* s : gSystems) s->EndFrame();
  if (timed) {
    timings.frameSeconds = Since(frameStart);
    timings.allocations = AllocationCounter::total() - allocationsBefore;
    timings.frame = Time::_frameCount;
    FrameStats::_last = timings;
  }
}

void Engine::RunFrames(int count) {
  const double dt = gConfig.simulatedFrameDelta;
  for (int i = 0; i < count && !Application::quitRequested(); ++i) {
    Clock::AdvanceVirtual(dt);
    Frame(dt);
  }
}

}  // namespace engine
