#include "engine/core/ProcessState.h"

#include <mutex>

namespace engine {
namespace {

struct Entry {
  StateScope scope;
  std::string name;
  ProcessState::Reset reset;
};

struct Registry {
  // Registration may come from any thread: a process-wide singleton registers when first made.
  std::mutex mutex;
  std::vector<Entry> entries;
};

// Function-local so registrars in any translation unit may run first.
Registry& State() {
  static Registry registry;
  return registry;
}

void RunResets(StateScope scope) {
  std::vector<ProcessState::Reset> resets;
  {
    Registry& r = State();
    std::lock_guard lock(r.mutex);
    for (const Entry& e : r.entries)
      if (e.scope == scope) resets.push_back(e.reset);
  }
  // Outside the lock: a reset may make a singleton that registers.
  for (ProcessState::Reset reset : resets) reset();
}

}  // namespace

void ProcessState::Register(StateScope scope, std::string name, Reset reset) {
  if (!reset) return;
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  r.entries.push_back({scope, std::move(name), reset});
}

void ProcessState::ResetRun() { RunResets(StateScope::Run); }

void ProcessState::ResetAll() {
  RunResets(StateScope::Host);
  RunResets(StateScope::Run);
}

std::vector<std::string> ProcessState::Registered(StateScope scope) {
  Registry& r = State();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const Entry& e : r.entries)
    if (e.scope == scope) names.push_back(e.name);
  return names;
}

}  // namespace engine
