/*
 * Turns the object by speed times elapsed time at each physics step, so 50 degrees per second over
 * 0.02 s adds one degree.
 */
#include "game/gameflow/Rotator.h"

#include "engine/content/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<Rotator>("Rotator")
      .Field("xSpeed", &Rotator::xSpeed)
      .Field("ySpeed", &Rotator::ySpeed)
      .Field("zSpeed", &Rotator::zSpeed);
});
}  // namespace

void Rotator::FixedUpdate() {
  const float dt = engine::Time::deltaTime();
  transform()->Rotate({xSpeed * dt, ySpeed * dt, zSpeed * dt});
}
