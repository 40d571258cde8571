#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere around `center`; under a non-uniform scale it takes the largest axis.
class SphereCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;

  Shape shape() const override;
};

}  // namespace engine
