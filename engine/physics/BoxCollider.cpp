/*
 * Registers the box collider's authored fields under their content names and packs them, still
 * unscaled, into the Shape that Collider::bounds scales and places.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/content/Registry.h"

namespace engine {
namespace {
Registrar reg([] {
  RegisterComponent<BoxCollider>("BoxCollider")
      .Field("isTrigger", &BoxCollider::isTrigger)
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
});
}  // namespace

Collider::Shape BoxCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

}  // namespace engine
