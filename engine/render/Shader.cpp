/*
 * Interns names in one locked, process-wide table that grows and never shrinks.
 */
#include "engine/render/Shader.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

struct Names {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};

Names& Table() {
  static Names table;
  return table;
}

}  // namespace

int Shader::PropertyToID(const std::string& name) {
  Names& t = Table();
  std::lock_guard lock(t.mutex);
  // The next id is the current name count, so ids index the names list: the first name gets 0, the
  // second 1.
  auto [it, added] = t.ids.try_emplace(name, static_cast<int>(t.names.size()));
  if (added) t.names.push_back(name);
  return it->second;
}

// Returns a copy, since a later insertion may move the stored strings.
std::string Shader::PropertyName(int id) {
  Names& t = Table();
  std::lock_guard lock(t.mutex);
  return id >= 0 && id < static_cast<int>(t.names.size()) ? t.names[static_cast<size_t>(id)] : std::string();
}

}  // namespace engine
