/*
 * Adds a collider to the physics world when it is enabled, removes it when it is disabled or
 * destroyed, and answers which body it belongs to and what world-space box it fills. A non-null
 * _record means the collider is in the world, and it steers both the removal and the body lookup.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

Collider::~Collider() {
  if (_record) PhysicsWorld::Current()->impl().RemoveCollider(this);
}

void Collider::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->impl().AddCollider(this);
}

void Collider::OnDisable() {
  if (_record) PhysicsWorld::Current()->impl().RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (_record) {
    // Pending work is settled before body is read, since it can change the answer.
    if (_record->pending) PhysicsWorld::Current()->impl().ResolvePending();
    return _record->body ? _record->body->component : nullptr;
  }
  // Out of the world: the body it would join.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  const Transform* t = transform();
  const physics_detail::ScaledShape s = physics_detail::ScaleShape(shape(), t->lossyScale());
  const Quaternion r = t->rotation();
  Bounds b;
  b.center = t->position() + r * s.center;
  // Absolute values make opposite corners count alike: half extents of 1 turned 45 degrees about y
  // reach 0.707 + 0.707 = 1.414 along x.
  const Vector3 ax = physics_detail::Abs(r * Vector3::Right());
  const Vector3 ay = physics_detail::Abs(r * Vector3::Up());
  const Vector3 az = physics_detail::Abs(r * Vector3::Forward());
  switch (s.kind) {
    case Shape::Kind::Box: b.extents = ax * s.halfExtents.x + ay * s.halfExtents.y + az * s.halfExtents.z; break;
    case Shape::Kind::Sphere: b.extents = {s.radius, s.radius, s.radius}; break;
    case Shape::Kind::Capsule: {
      const Vector3 along = s.axis == 0 ? ax : (s.axis == 2 ? az : ay);
      // With halfLength 0.5 and radius 0.5, an upright Y capsule gets extents 0.5, 1, 0.5.
      b.extents = along * s.halfLength + Vector3{s.radius, s.radius, s.radius};
      break;
    }
  }
  return b;
}

}  // namespace engine
