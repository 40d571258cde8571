#pragma once
#include <string>

namespace engine {

// Material property names interned as small integers, so hot code looks a name up once and keeps the id
// (the game caches the id of "_BaseColor"). Ids are stable for the life of the process.
class Shader {
 public:
  // Safe from any thread: materials are read on the scene-loading worker too.
  static int PropertyToID(const std::string& name);
  // The name of an id handed out by PropertyToID; empty for an unknown id.
  static std::string PropertyName(int id);
};

}  // namespace engine
