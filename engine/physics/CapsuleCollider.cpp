/*
 * Registers the capsule's authored fields and its direction names for content, and packs the
 * fields, still unscaled, into a Shape.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/content/Registry.h"

namespace engine {
namespace {
Registrar reg([] {
  RegisterEnum<CapsuleDirection>("CapsuleDirection",
                                 {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
  RegisterComponent<CapsuleCollider>("CapsuleCollider")
      .Field("isTrigger", &CapsuleCollider::isTrigger)
      .Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
});
}  // namespace

Collider::Shape CapsuleCollider::shape() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // The enum's values double as the axis numbers Shape uses, so Z becomes 2; renumbering the enum
  // would turn capsules onto the wrong axis.
  s.axis = static_cast<int>(direction);
  return s;
}

}  // namespace engine
