#pragma once
#include "game/combat/Bullet.h"

// The rules a bullet's authored values must pass, checked as a bullet is built (so the game refuses
// the template at its first shot, as --check-content does): a kick strength that sends it forward at a
// speed physics can follow.
class BulletChecker {
 public:
  BulletChecker() = delete;

  static constexpr float kMaximumSpeed = 1000.0f;

  static void Check(const Bullet& bullet, engine::ReadContext& ctx);
};
