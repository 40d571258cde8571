/*
 * Turns the object's direct children into a list of distinct waypoints.
 */
#include "game/combat/PathData.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/Transform.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<PathData>("PathData"); });
}  // namespace

void PathData::Init() {
  Paths.clear();
  for (engine::Transform* child : transform()->children()) {
    const engine::Vector3 p = child->position();
    // Compared with the whole list, not just the last point: children at A, B, A give A, B.
    if (std::find(Paths.begin(), Paths.end(), p) == Paths.end()) Paths.push_back(p);
  }
}
