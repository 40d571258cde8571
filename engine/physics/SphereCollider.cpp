/*
 * Registers the sphere collider's fields for content and packs its authored centre and radius,
 * still unscaled, into the shape description that the physics code works from.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/content/Registry.h"

namespace engine {
namespace {
Registrar reg([] {
  RegisterComponent<SphereCollider>("SphereCollider")
      .Field("isTrigger", &SphereCollider::isTrigger)
      .Field("center", &SphereCollider::center)
      .Field("radius", &SphereCollider::radius);
});
}  // namespace

Collider::Shape SphereCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

}  // namespace engine
