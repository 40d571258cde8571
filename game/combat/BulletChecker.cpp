#include "game/combat/BulletChecker.h"

#include <fmt/format.h>

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] { engine::RegisterValueCheck<Bullet>(&BulletChecker::Check); });
}  // namespace

void BulletChecker::Check(const Bullet& bullet, engine::ReadContext& ctx) {
  // The kick is about bulletSpeed in size: 0 or less sends the bullet nowhere or backwards, and past
  // the maximum it crosses a balloon between two physics steps.
  if (!(bullet.bulletSpeed > 0.0f && bullet.bulletSpeed <= kMaximumSpeed))
    engine::FailField(ctx, "bulletSpeed",
                      fmt::format("a speed above 0 and at most {} (found {})", kMaximumSpeed, bullet.bulletSpeed));
}
