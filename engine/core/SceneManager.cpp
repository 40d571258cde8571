#include <algorithm>
#include <mutex>

#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Progress a background load reaches before it waits for activation.
constexpr float kHeldProgress = 0.9f;

struct SceneState {
  std::vector<std::unique_ptr<Scene>> scenes;
  std::vector<Scene*> loaded;
  Scene* active = nullptr;
  SceneReader reader;
  std::vector<std::shared_ptr<AsyncOperation>> pending;
  std::mutex preloadMutex;
  std::vector<std::pair<std::string, std::unique_ptr<PreparedScene>>> preloaded;
  bool deterministic = false;
  std::string loadError;
};

SceneState& State() {
  static SceneState s;
  return s;
}
// Shutdown unloads the rest; a load error nobody took would otherwise reach the next run.
StateRegistrar reset(StateScope::Run, "SceneManager load error", [] { State().loadError.clear(); });

// Function-local so the registering initialiser may run first.
SceneReader& DefaultReader() {
  static SceneReader reader;
  return reader;
}

std::unique_ptr<PreparedScene> TakePreloaded(const std::string& name) {
  auto& s = State();
  std::lock_guard lock(s.preloadMutex);
  for (auto it = s.preloaded.begin(); it != s.preloaded.end(); ++it)
    if (it->first == name) {
      auto p = std::move(it->second);
      s.preloaded.erase(it);
      return p;
    }
  return nullptr;
}

std::unique_ptr<PreparedScene> Read(const std::string& name, const std::function<void(float)>& progress) {
  auto& s = State();
  if (!s.reader) throw ContentError(name, "", "no scene reader installed");
  return s.reader(name, progress);
}

void UnloadAllScenes() {
  auto& s = State();
  // Unload in reverse order of loading, each with its destroy hooks.
  while (!s.scenes.empty()) {
    Scene* scene = s.scenes.back().get();
    MarkSceneUnloaded(*scene);
    std::erase(s.loaded, scene);
    while (!scene->roots().empty()) World::Get().DestroyNow(scene->roots().back()->gameObject());
    s.scenes.pop_back();
  }
  s.loaded.clear();
  s.active = nullptr;
}

Scene& NewScene(const std::string& name) {
  auto& s = State();
  s.scenes.push_back(std::make_unique<Scene>(name));
  Scene* scene = s.scenes.back().get();
  s.loaded.push_back(scene);
  s.active = scene;
  return *scene;
}

Scene& Activate(const std::string& name, PreparedScene& prepared) {
  UnloadAllScenes();
  Scene& scene = NewScene(name);
  CreationBatch batch;
  prepared.Build(scene);
  // The scene's hooks run here; a content error one of them meets (a level record, say) goes to the
  // caller like an error of the build itself.
  batch.End();
  return scene;
}

}  // namespace

void SceneManager::SetReader(SceneReader reader) { State().reader = std::move(reader); }

void SceneManager::SetDefaultReader(SceneReader reader) { DefaultReader() = std::move(reader); }

void SceneManager::UseDefaultReader() { State().reader = DefaultReader(); }

Scene& SceneManager::LoadScene(const std::string& name) {
  std::unique_ptr<PreparedScene> prepared = TakePreloaded(name);
  if (!prepared) prepared = Read(name, [](float) {});
  return Activate(name, *prepared);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto& s = State();
  auto op = std::make_shared<AsyncOperation>();
  op->_name = name;
  if (auto prepared = TakePreloaded(name)) {
    op->_prepared = std::move(prepared);
    op->_progress = kHeldProgress;
    op->_ready = true;
  } else {
    AsyncOperation* raw = op.get();
    op->_worker = std::thread([raw, name] {
      try {
        raw->_prepared =
            Read(name, [raw](float p) { raw->_workerProgress = std::clamp(p, 0.0f, 1.0f) * kHeldProgress; });
      } catch (const std::exception& e) {
        raw->_error = e.what();
      }
      raw->_workerProgress = kHeldProgress;
      raw->_workerDone = true;
    });
    if (s.deterministic) op->_worker.join();
  }
  s.pending.push_back(op);
  return op;
}

void SceneManager::Preload(const std::string& name) {
  auto prepared = Read(name, [](float) {});
  auto& s = State();
  std::lock_guard lock(s.preloadMutex);
  s.preloaded.emplace_back(name, std::move(prepared));
}

Scene& SceneManager::CreateScene(const std::string& name) { return NewScene(name); }
Scene* SceneManager::GetActiveScene() { return State().active; }
const std::vector<Scene*>& SceneManager::loadedScenes() { return State().loaded; }
void SceneManager::SetDeterministic(bool value) { State().deterministic = value; }

void SceneManager::Update() {
  auto& s = State();
  for (size_t i = 0; i < s.pending.size();) {
    auto op = s.pending[i];
    // The worker's progress becomes visible at frame starts only, so a frame sees one value throughout.
    if (!op->_ready) {
      op->_progress = op->_workerProgress.load();
      op->_ready = op->_workerDone.load();
    }
    if (!op->_ready) {
      ++i;
      continue;
    }
    if (op->_worker.joinable()) op->_worker.join();
    // A failed load is passed on (the operation's error(), TakeLoadError) for its taker to report;
    // the log keeps a note of it.
    if (!op->_error.empty()) {
      Log::InfoF("Scene \"{}\" failed to load: {}", op->_name, op->_error);
      s.loadError = op->_error;
      op->_done = true;
      s.pending.erase(s.pending.begin() + static_cast<long>(i));
      continue;
    }
    if (!op->_allowActivation) {
      ++i;
      continue;
    }
    s.pending.erase(s.pending.begin() + static_cast<long>(i));
    try {
      Activate(op->_name, *op->_prepared);
    } catch (const std::exception& e) {
      Log::InfoF("Scene \"{}\" failed to build: {}", op->_name, e.what());
      s.loadError = e.what();
    }
    op->_prepared.reset();
    op->_progress = 1.0f;
    op->_done = true;
    return;  // the loaded scenes changed; other loads wait for the next frame
  }
}

std::string SceneManager::TakeLoadError() { return std::exchange(State().loadError, {}); }

void SceneManager::UnloadAll() {
  auto& s = State();
  for (auto& op : s.pending)
    if (op->_worker.joinable()) op->_worker.join();
  s.pending.clear();
  {
    std::lock_guard lock(s.preloadMutex);
    s.preloaded.clear();
  }
  UnloadAllScenes();
}

}  // namespace engine
