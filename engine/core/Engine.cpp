#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadDispatcher.h"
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

void Time::Reset() {
  _deltaTime = _unscaledDeltaTime = _smoothDeltaTime = 0;
  _timeScale = 1;
  _time = _unscaledTime = _realtimeSinceStartup = _fixedTime = 0;
  _frameCount = 0;
  _fixedDeltaTime = 0.02f;
  _inFixedStep = false;
}

void Application::SetIdentity(std::string identifier, std::string version, std::string productName) {
  _identifier = std::move(identifier);
  _version = std::move(version);
  _productName = std::move(productName);
}

void Application::NotifyFocus(bool focused) {
  if (_focused == focused) return;
  _focused = focused;
  World::Get().BroadcastFocus(focused);
}

void Application::NotifyPause(bool paused) {
  if (_paused == paused) return;
  _paused = paused;
  World::Get().BroadcastPause(paused);
}

void Application::OpenURL(const std::string& url) {
  if (_opener && !_headless) {
    _opener(url);
    return;
  }
  Log::InfoF("OpenURL: {}", url);
}

void Application::Quit(int exitCode) {
  _quit = true;
  _exitCode = exitCode;
}

void Engine::Init(const EngineConfig& config) {
  gConfig = config;
  Time::Reset();
  Random::InitState(config.seed);
  Application::SetHeadless(config.mode == RunMode::Headless);
  Application::ResetQuit();
  Application::SetTargetFrameRate(-1);
  if (config.mode == RunMode::Headless && config.virtualClockStart != 0)
    Clock::UseVirtual(config.virtualClockStart);
  else if (config.mode == RunMode::Headless)
    Clock::UseVirtual(Clock::WallMicros());
  else
    Clock::UseReal();
  SceneManager::SetDeterministic(config.mode == RunMode::Headless);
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

const std::vector<std::unique_ptr<FrameSystem>>& Engine::OwnedSystems() { return Owned(); }

void Engine::Shutdown() {
  SceneManager::UnloadAll();
  RoutineScheduler::Get().Reset();
  World::Get().Reset();
  MainThreadDispatcher::Clear();
  gSystems.clear();
  // Destroyed after the scenes, whose components may still talk to them while being destroyed.
  for (auto it = Owned().rbegin(); it != Owned().rend(); ++it) it->reset();
  Owned().clear();
}

const EngineConfig& Engine::config() { return gConfig; }

void Engine::AddSystem(FrameSystem* system) {
  if (std::find(gSystems.begin(), gSystems.end(), system) == gSystems.end()) gSystems.push_back(system);
}

void Engine::RemoveSystem(FrameSystem* system) { std::erase(gSystems, system); }

void Engine::Frame(double unscaledDelta) {
  World& world = World::Get();
  RoutineScheduler& routines = RoutineScheduler::Get();

  const double dt = std::clamp(unscaledDelta, 0.0, kMaximumDeltaTime);
  Time::_unscaledDeltaTime = static_cast<float>(dt);
  Time::_deltaTime = static_cast<float>(dt * Time::_timeScale);
  Time::_smoothDeltaTime = Time::_frameCount == 0 ? Time::_deltaTime
                                                  : Time::_smoothDeltaTime + (Time::_deltaTime - Time::_smoothDeltaTime) * 0.2f;
  Time::_time += Time::_deltaTime;
  Time::_unscaledTime += dt;
  Time::_realtimeSinceStartup += dt;
  ++Time::_frameCount;

  for (FrameSystem* s : gSystems) s->BeginFrame();
  SceneManager::Update();
  world.RunStarts();

  // As many fixed steps as fit the game time that has passed.
  const double fixed = Time::_fixedDeltaTime;
  while (Time::_fixedTime + fixed <= Time::_time + 1e-9) {
    Time::_fixedTime += fixed;
    Time::_inFixedStep = true;
    world.RunFixedUpdate();
    for (FrameSystem* s : gSystems) s->FixedStep(static_cast<float>(fixed));
    Time::_inFixedStep = false;
  }

  MainThreadDispatcher::RunPending();
  world.RunUpdate();
  routines.ResumeFrame();
  for (FrameSystem* s : gSystems) s->AfterRoutines();
  world.RunLateUpdate();
  world.FlushDestroyed();
  for (FrameSystem* s : gSystems) s->Render();
  routines.ResumeEndOfFrame();
  world.FlushDestroyed();
  for (FrameSystem* s : gSystems) s->EndFrame();
}

void Engine::RunFrames(int count) {
  const double dt = gConfig.headlessFrameDelta;
  for (int i = 0; i < count && !Application::quitRequested(); ++i) {
    Clock::AdvanceVirtual(dt);
    Frame(dt);
  }
}

void Engine::RunRealtime(int64_t maxFrames) {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  for (int64_t frame = 0; !Application::quitRequested() && (maxFrames == 0 || frame < maxFrames); ++frame) {
    auto now = clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    Frame(dt);
    const int fps = Application::targetFrameRate();
    if (fps > 0) {
      auto next = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
      std::this_thread::sleep_until(next);
    }
  }
}

}  // namespace engine
