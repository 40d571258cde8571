#include "game/boot/LoadingGame.h"

#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<LoadingGame>("LoadingGame")
      .Required("slideBar", &LoadingGame::slideBar)
      .Field("sceneMain", &LoadingGame::sceneMain)
      .Field("sceneLoad", &LoadingGame::sceneLoad);
});

constexpr float kFakeStart = 0.05f;
constexpr float kFakeStep = 0.02f;
constexpr float kFakeEnd = 0.7f;
constexpr float kFakeStepSeconds = 0.05f;
// Where a background load with activation held stops and waits.
constexpr float kLoadHeld = 0.9f;
constexpr double kCanvasDelaySeconds = 1.0;
// Exit status for content that cannot be loaded.
constexpr int kBadContentExit = 2;

}  // namespace

void LoadingGame::Awake() { engine::Application::SetTargetFrameRate(60); }

void LoadingGame::OnEnable() {
  if (_firstEnableDone) return;
  _firstEnableDone = true;
  LoadScene();
}

void LoadingGame::LoadScene() {
  // A second load of the main scene would build it twice.
  if (_routine.isRunning() || (_asyncLoad && _asyncLoad->allowSceneActivation())) return;
  _routine = StartCoroutine(LoadAyncScene());
}

engine::Coroutine LoadingGame::LoadAyncScene() {
  sceneLoading = true;
  float loadCount = kFakeStart;
  const engine::WaitForSeconds step(kFakeStepSeconds);

  while (loadCount < kFakeEnd) {
    loadCount += kFakeStep;
    ShowProgress(loadCount);
    co_await step;
  }

  _asyncLoad = engine::SceneManager::LoadSceneAsync(sceneMain);
  _asyncLoad->SetAllowSceneActivation(false);
  engine::Log::InfoF("Progress :{}", _asyncLoad->progress());

  for (;;) {
    if (_asyncLoad->isDone() && !_asyncLoad->error().empty()) {
      // The boot scene cannot go on without the main scene.
      engine::Log::ErrorF("Main scene \"{}\" could not be loaded", sceneMain);
      sceneLoading = false;
      engine::Application::Quit(kBadContentExit);
      co_return;
    }
    if (_asyncLoad->progress() >= kLoadHeld) {
      _asyncLoad->SetAllowSceneActivation(true);
      DelayLoadCanvas();
      co_return;
    }
    if (loadCount < 1.0f) {
      loadCount = 1.0f;
      ShowProgress(loadCount);
    }
    co_await engine::NextFrame();
  }
}

void LoadingGame::DelayLoadCanvas() {
  // Not a routine of this behaviour, so it outlives a deactivation; the boot scene may be gone by then.
  engine::Ref<LoadingGame> self(this);
  engine::MainThreadDispatcher::PostAfter(kCanvasDelaySeconds, [self] {
    if (LoadingGame* loader = self.Get()) loader->sceneLoading = false;
  });
}

void LoadingGame::ShowProgress(float amount) { slideBar->SetFill(amount); }
