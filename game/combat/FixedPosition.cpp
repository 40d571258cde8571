/*
 * Sets the object's world height back to posY on each update while Active, leaving x and z free
 * and skipping the write when nothing changed.
 */
#include "game/combat/FixedPosition.h"

#include "engine/content/Registry.h"
#include "engine/core/Transform.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<FixedPosition>("FixedPosition")
      .Field("posY", &FixedPosition::posY)
      .Field("Active", &FixedPosition::Active);
});
}  // namespace

void FixedPosition::Update() {
  if (!Active) return;
  engine::Vector3 p = transform()->position();
  if (p.y == posY) return;
  p.y = posY;
  transform()->SetPosition(p);
}
