#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Scene;

// A loaded set of root objects. The scene owns every object in it.
class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return _name; }
  const std::vector<Transform*>& roots() const { return _roots; }
  size_t objectCount() const { return _objects.size(); }
  bool isLoaded() const { return _loaded; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class World;
  friend class SceneManager;
  friend void MarkSceneUnloaded(Scene& scene);
  void AddRoot(Transform* t);
  void RemoveRoot(Transform* t);

  std::string _name;
  std::vector<std::unique_ptr<GameObject>> _objects;
  std::vector<Transform*> _roots;
  bool _loaded = true;
};

inline void MarkSceneUnloaded(Scene& scene) { scene._loaded = false; }

// A scene read and checked off the main thread, ready to be built into a Scene on the main thread.
class PreparedScene {
 public:
  virtual ~PreparedScene() = default;
  virtual void Build(Scene& scene) = 0;
};

// Reads a scene by name on a worker thread, reporting progress 0..1. Throws ContentError on bad content.
using SceneReader =
    std::function<std::unique_ptr<PreparedScene>(const std::string& name, const std::function<void(float)>& progress)>;

// A scene loading in the background. Progress runs to 0.9 while reading and stops there until
// activation is allowed; activation happens at the start of a later frame.
class AsyncOperation {
 public:
  float progress() const { return _progress.load(); }
  bool isDone() const { return _done.load(); }
  bool allowSceneActivation() const { return _allowActivation.load(); }
  void SetAllowSceneActivation(bool allow) { _allowActivation = allow; }
  const std::string& sceneName() const { return _name; }
  // Empty unless the load failed; then the operation is done and holds the reason.
  const std::string& error() const { return _error; }

 private:
  friend class SceneManager;
  std::string _name;
  std::atomic<float> _progress{0};
  std::atomic<bool> _done{false};
  std::atomic<bool> _allowActivation{true};
  std::atomic<bool> _ready{false};
  std::atomic<float> _workerProgress{0};
  std::atomic<bool> _workerDone{false};
  std::unique_ptr<PreparedScene> _prepared;
  std::string _error;
  std::thread _worker;
};

class SceneManager {
 public:
  static void SetReader(SceneReader reader);
  // The reader that every Engine::Init installs. The core knows no scene format: the content layer
  // registers its reader from a static initialiser.
  static void SetDefaultReader(SceneReader reader);
  static void UseDefaultReader();
  // Loads a scene at once, replacing the loaded scenes. Throws ContentError on bad content.
  static Scene& LoadScene(const std::string& name);
  // Starts a background load; the new scene replaces the loaded ones when it activates.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // An empty scene that becomes the active one (tests and tools build into it).
  static Scene& CreateScene(const std::string& name);
  static Scene* GetActiveScene();
  static const std::vector<Scene*>& loadedScenes();
  // Reads a scene ahead of time so that a later background load of it is ready at once.
  static void Preload(const std::string& name);

  // Frame loop: activates finished loads whose activation is allowed.
  static void Update();
  // Headless simulation: waits for workers so that progress changes on the same frame every run.
  static void SetDeterministic(bool value);
  // Destroys every scene (engine shutdown, tests).
  static void UnloadAll();
  // A load that failed since the last call, with its reason; empty when none.
  static std::string TakeLoadError();
};

}  // namespace engine
