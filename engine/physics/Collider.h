#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/physics/Bounds.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct ColliderRecord;
class WorldImpl;
}  // namespace physics_detail

// A collision volume on an object. It belongs to the nearest body up its hierarchy (its own object's
// Rigidbody, or a parent's when the objects in between have none); a collider without a body is static.
// A trigger reports overlaps through OnTriggerEnter and pushes nothing. The object's scale applies.
//
// Shape fields are authored values; a change takes effect before the next physics step. `enabled` (the
// behaviour switch) takes the collider in and out of the simulation at once.
class Collider : public Behaviour {
 public:
  bool isTrigger = false;

  ~Collider() override;

  // The body this collider is part of, or nullptr for a static collider (while the collider is out of the
  // simulation: the nearest Rigidbody up its hierarchy).
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider as placed now.
  Bounds bounds() const;

  // The shape in the object's own space, before its scale.
  struct Shape {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size{1, 1, 1};  // box
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule, end to end
    int axis = 1;           // capsule: 0 x, 1 y, 2 z
    bool operator==(const Shape&) const = default;
  };
  virtual Shape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;

 private:
  friend class physics_detail::WorldImpl;
  physics_detail::ColliderRecord* _record = nullptr;
};

}  // namespace engine
