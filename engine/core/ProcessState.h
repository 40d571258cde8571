#pragma once
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Who sets a piece of process-wide state up, and so who puts it back.
enum class StateScope {
  // Built up by a run of the game: class-wide fields and caches of the game, handlers left on
  // process-wide buses, frame timing, input queues. Engine::Init and Engine::Shutdown reset it.
  Run,
  // Installed by the executable around its runs: settings, the content folder, the key-value store's
  // file, the audio device, the page opener, the vibrator. The executable sets it up before or after
  // Engine::Init and undoes it itself, so Init and Shutdown leave it alone.
  Host,
};

// The one owner of the lifetime of process-wide state. Every mutable static outside a scene
// registers, from a static initialiser beside it, how to put it back as the process started:
//
//   namespace {
//   engine::StateRegistrar reset(engine::StateScope::Run, "Manager", [] { Manager::level_number = 0; });
//   }
//
// (state that is private to its class registers through a private static StateRegistrar member
// defined in the class's .cpp). A reset touches only its own state (it calls into no other
// subsystem, posts and loads nothing; it may log a failure) and may run any number of times, on the
// main thread with no frame running. Resets of a scope run in
// the order they registered, which between files is the order of static initialisation; nothing may
// depend on it.
//
// Engine::Init runs the run resets before it sets the run up; Engine::Shutdown runs them after it has
// unloaded the scenes and destroyed the frame systems. ResetAll is the clean process a test starts
// and ends with.
class ProcessState {
 public:
  using Reset = void (*)();
  static void Register(StateScope scope, std::string name, Reset reset);
  // Every run reset.
  static void ResetRun();
  // Every host reset, then every run reset (run state may cache what the host set up).
  static void ResetAll();
  // Names of a scope's registered resets, in the order they run.
  static std::vector<std::string> Registered(StateScope scope);
};

struct StateRegistrar {
  StateRegistrar(StateScope scope, std::string name, ProcessState::Reset reset) {
    ProcessState::Register(scope, std::move(name), reset);
  }
};

}  // namespace engine
