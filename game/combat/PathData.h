#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

// A flight path: the object's direct children are its waypoints. A detached enemy moves the path object
// under itself and then calls Init, so the points follow wherever the path was put.
class PathData : public engine::Behaviour {
 public:
  std::vector<engine::Vector3> Paths;

  // Rebuilds Paths from the children's world positions in child order; a point equal to one already
  // in the list is skipped.
  void Init();
};
