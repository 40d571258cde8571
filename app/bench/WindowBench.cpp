// Whole-game frame cost in a real window: the main scene drawn by the OpenGL back end into a
// 720 x 1280 SDL window, a level played by the bot. Needs a display; on CI and on this machine that
// is Xvfb with Mesa's software renderer:
//   xvfb-run -a -s "-screen 0 720x1280x24" build/default/drumlin-bench --benchmark_filter=Window
// The render quality follows the renderer; DRUMLIN_RENDER_MSAA and DRUMLIN_RENDER_SHADOW_SIZE override it.
// Each iteration is one frame of 1/60 s of game time, timed on the wall clock from its start to the
// return of the buffer swap. Counters give frames per second, the frame time distribution (and the
// share of frames over 16.7 ms) and the back end's draw calls per frame; the level variants show
// that draw calls follow the kinds of things on screen, not how many balloons there are.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/settings/Settings.h"
#include "engine/window/Window.h"
#include "game/combat/Balloon.h"
#include "game/combat/Enemy.h"
#include "game/debug/AutoPlayer.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kNormalLevel = 19;  // an early normal level with five enemies, as in the headless scenarios
// Odd levels, so that no try-gun offer pauses the play.
constexpr int kFewEnemiesLevel = 27;    // four enemies on map 7
constexpr int kManyEnemiesLevel = 169;  // ten enemies on the same map
constexpr int kWarmupFrames = 120;      // 2 s: shaders, textures and meshes are uploaded by then
constexpr double kFrameDelta = 1.0 / 60.0;

// The window and the engine for one scenario; `error` is set when there is no window to draw in.
class WindowGame {
 public:
  explicit WindowGame(int level) {
    // The quality settings come from the environment only (DRUMLIN_RENDER_MSAA=4 and the like), so a
    // user's settings file does not change the numbers.
    Settings::Load({}, Settings::ProcessEnvironment());
    WindowSettings settings;
    settings.title = "drumlin-bench";
    settings.resizable = false;
    settings.vsync = false;  // measure the frame's cost, not the display's refresh
    _window = Window::Open(settings, error);
    if (!_window) {
      error = fmt::format("{}; the windowed scenarios need a display, e.g. xvfb-run -a -s \"-screen 0 720x1280x24\"",
                          error);
      return;
    }
    Log::SetEnabled(false);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "drumlin-bench-window";
    std::filesystem::remove_all(dir);
    KeyValueStore::Open(dir);
    EngineConfig config;
    config.mode = RunMode::Window;
    config.seed = 7;
    Engine::Init(config);
    _running = true;
    if (!_window->Attach(error)) return;
    _gl = dynamic_cast<GlRenderBackend*>(&Engine::GetSystem<RenderSystem>()->backend());
    UserData::SetCurrentLevel(level);
    SceneManager::LoadScene("Drumlin");
    Frames(2);
    if (!Manager::Instance) {
      error = "the main scene has no Manager";
      return;
    }
    GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
  }
  ~WindowGame() {
    if (_running) {
      Engine::Shutdown();
      KeyValueStore::Close();
      Log::SetEnabled(true);
    }
    _window.reset();
    Settings::Clear();
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame(kFrameDelta);
  }
  RenderStats stats() const { return _gl ? _gl->lastFrameStats() : RenderStats{}; }
  const std::string& driver() const { return _gl ? _gl->driver() : error; }
  std::string quality() const { return _gl ? _gl->quality().Describe() : std::string(); }

  std::string error;

 private:
  std::unique_ptr<Window> _window;
  GlRenderBackend* _gl = nullptr;
  bool _running = false;
};

int LiveEnemies() { return static_cast<int>(GameObject::FindObjectsOfType<Enemy>().size()); }

int LiveBalloons() {
  int n = 0;
  for (Balloon* b : GameObject::FindObjectsOfType<Balloon>()) n += b->isExploded ? 0 : 1;
  return n;
}

void MeasureLevel(benchmark::State& state, int level);

// Plays the level and reports the counters. Frames count while enemies are alive (the level-complete
// wait and the next level's build are left out, as in the headless scenarios).
void PlayLevel(benchmark::State& state, int level) {
  try {
    MeasureLevel(state, level);
  } catch (const ContentError& e) {
    state.SkipWithError(e.what());
  }
}

void MeasureLevel(benchmark::State& state, int level) {
  WindowGame game(level);
  if (!game.error.empty()) {
    state.SkipWithError(game.error.c_str());
    return;
  }
  state.counters["enemies"] = LiveEnemies();
  state.counters["balloons_at_start"] = LiveBalloons();
  WindowGame::Frames(kWarmupFrames);

  std::vector<double> frameNs;
  frameNs.reserve(static_cast<size_t>(state.max_iterations));
  double drawCalls = 0, balloons = 0, instances = 0;
  int maxDrawCalls = 0;
  for (auto _ : state) {
    const bool count = LiveEnemies() > 0;
    const int liveBalloons = count ? LiveBalloons() : 0;
    const auto t0 = Clock::now();
    Engine::Frame(kFrameDelta);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    if (!count) continue;
    frameNs.push_back(ns);
    const RenderStats s = game.stats();
    drawCalls += s.drawCalls;
    instances += s.meshInstances;
    maxDrawCalls = std::max(maxDrawCalls, s.drawCalls);
    balloons += liveBalloons;
  }
  if (frameNs.empty()) {
    state.SkipWithError("no frame was measured (the level ended during the warm-up)");
    return;
  }
  std::sort(frameNs.begin(), frameNs.end());
  const double n = static_cast<double>(frameNs.size());
  const double total = std::accumulate(frameNs.begin(), frameNs.end(), 0.0);
  auto at = [&](double q) { return frameNs[std::min(frameNs.size() - 1, static_cast<size_t>(q * (n - 1)))]; };
  state.counters["frames_measured"] = n;
  state.counters["fps"] = total > 0 ? n / (total / 1e9) : 0;
  state.counters["frame_mean_ms"] = total / n / 1e6;
  state.counters["frame_p99_ms"] = at(0.99) / 1e6;
  state.counters["frame_max_ms"] = frameNs.back() / 1e6;
  // The share of frames that miss a 60 Hz display's 16.7 ms.
  const auto late = std::count_if(frameNs.begin(), frameNs.end(), [](double ns) { return ns > 1e9 / 60; });
  state.counters["frames_late_share"] = static_cast<double>(late) / n;
  state.counters["draw_calls"] = drawCalls / n;
  state.counters["draw_calls_max"] = maxDrawCalls;
  state.counters["mesh_instances"] = instances / n;
  state.counters["balloons"] = balloons / n;
  state.SetLabel(fmt::format("level {}, {} x {}, {}, {}", level, Screen::width(), Screen::height(), game.quality(),
                             game.driver()));
}

void BM_WindowNormalLevelPlayedByBot(benchmark::State& state) { PlayLevel(state, kNormalLevel); }

// Same map, few and many enemies: draw_calls should stay where it is while balloons grows.
void BM_WindowDrawCallsAsBalloonsGrow(benchmark::State& state) { PlayLevel(state, static_cast<int>(state.range(0))); }

// 600 frames: 10 s of play at 60 frames per second.
BENCHMARK(BM_WindowNormalLevelPlayedByBot)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDrawCallsAsBalloonsGrow)
    ->ArgName("level")
    ->Arg(kFewEnemiesLevel)
    ->Arg(kManyEnemiesLevel)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
