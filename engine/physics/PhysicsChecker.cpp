// Ranges for the physical values of content, checked as each body or collider is built: the game
// refuses what --check-content refuses, and the simulation never meets a body it cannot move.
#include <fmt/format.h>

#include "engine/content/Registry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {

// Kilograms: a balloon figure's part weighs grams, a boss tens of kilograms.
constexpr float kMaximumMass = 100000.0f;
// Damping per second; past this a body stops within a step.
constexpr float kMaximumDrag = 1000.0f;
// Metres: a collider larger than the whole level is a slip of the keyboard.
constexpr float kMaximumSize = 10000.0f;

void InRange(ReadContext& ctx, const char* field, float value, float lowest, bool lowestAllowed, float highest) {
  const bool low = lowestAllowed ? value >= lowest : value > lowest;
  if (!low || value > highest)
    FailField(ctx, field,
              fmt::format("a value {} {} and at most {} (found {})", lowestAllowed ? "of at least" : "above", lowest,
                          highest, value));
}

Registrar reg([] {
  RegisterValueCheck<Rigidbody>([](const Rigidbody& body, ReadContext& ctx) {
    InRange(ctx, "mass", body.mass, 0.0f, false, kMaximumMass);
    InRange(ctx, "drag", body.drag, 0.0f, true, kMaximumDrag);
    InRange(ctx, "angularDrag", body.angularDrag, 0.0f, true, kMaximumDrag);
  });
  RegisterValueCheck<BoxCollider>([](const BoxCollider& box, ReadContext& ctx) {
    for (float side : {box.size.x, box.size.y, box.size.z}) InRange(ctx, "size", side, 0.0f, true, kMaximumSize);
  });
  RegisterValueCheck<SphereCollider>([](const SphereCollider& sphere, ReadContext& ctx) {
    InRange(ctx, "radius", sphere.radius, 0.0f, true, kMaximumSize);
  });
  RegisterValueCheck<CapsuleCollider>([](const CapsuleCollider& capsule, ReadContext& ctx) {
    InRange(ctx, "radius", capsule.radius, 0.0f, true, kMaximumSize);
    InRange(ctx, "height", capsule.height, 0.0f, true, kMaximumSize);
  });
});

}  // namespace
}  // namespace engine
