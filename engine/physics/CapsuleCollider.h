#pragma once
#include "engine/physics/Collider.h"

namespace engine {

enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

// A capsule along one of the object's axes; `height` runs end to end, caps included (a height below
// twice the radius makes a sphere).
class CapsuleCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  CapsuleDirection direction = CapsuleDirection::Y;

  Shape shape() const override;
};

}  // namespace engine
