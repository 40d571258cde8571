/*
 * Gives each object its id and life block, passes destroy requests to the World, and aborts on an
 * empty dereference.
 */
#include "engine/core/Object.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void ReportEmptyReference(const char* typeName) {
  Log::ErrorF("Dereferenced an empty reference to a destroyed or missing {}", typeName);
  std::fprintf(stderr, "fatal: dereferenced an empty reference to a destroyed or missing %s\n", typeName);
  std::abort();
}

Object::Object() : _instanceId(World::Get().NextInstanceId()), _life(new LifeBlock{this, 0}) {}

Object::~Object() {
  // Remaining Refs now read as empty; the last one released deletes the block.
  _life->object = nullptr;
  if (_life->weakCount == 0) delete _life;
}

void Object::Destroy(Object* object, float delaySeconds) {
  if (object) World::Get().RequestDestroy(object, delaySeconds);
}

}  // namespace engine
