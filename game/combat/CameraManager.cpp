/*
 * Turns the rig toward a body spine a little every frame. The target comes from setNearestEnemy on
 * ordinary levels and from spine_boss on boss levels, with LevelState::is_boss_mode choosing
 * between them in Update. With no target, or no usable direction to it, the rig keeps its last
 * rotation.
 */
#include "game/combat/CameraManager.h"

#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/combat/Enemy.h"
#include "game/core/LevelState.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<CameraManager>("CameraManager"); });
// These two are static and outlive any one scene, so they are put back for each run.
engine::StateRegistrar resetStatics(engine::StateScope::Run, "CameraManager", [] {
  CameraManager::isAddingForce = false;
  CameraManager::frame_to_smooth = 0;
});

// Both rotations must be of unit length, so that their dot product is a cosine; t runs from 0 (a)
// to 1 (b).
engine::Quaternion Slerp(engine::Quaternion a, engine::Quaternion b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // The short way round.
  if (dot < 0) {
    // A quaternion and its negation are the same rotation, so flipping b changes only the route
    // taken.
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  // Near-equal rotations make sin(theta) almost 0, and dividing by it would lose precision. At
  // 0.9995 theta is about 0.03, where a straight blend, normalized, is as good.
  if (dot > 0.9995f) {
    return engine::Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                              a.w + (b.w - a.w) * t}
        .Normalized();
  }
  const float theta = std::acos(dot);
  const float s = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return engine::Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

bool IsZero(engine::Vector3 v) { return v.SqrMagnitude() < 1e-12f; }
}  // namespace

void CameraManager::setNearestEnemy(Enemy* enemy) {
  _nearestEnemy = enemy;
  // Clearing the target leaves the values recorded for the previous enemy in place.
  if (!enemy) return;
  previous_trans = enemy->transform();
  lastY = enemy->transform()->position().y;
  lastZ = enemy->_bodySpine->transform()->localPosition().z;
}

void CameraManager::setIsAddingForce() {
  isAddingForce = true;
  frame_to_smooth = 100;
}

void CameraManager::Update() {
  engine::Transform* rig = transform();
  // A smoothed frame of 0.016 s gives 0.016 * 2.5 = 0.04 of the remaining turn; from 0.4 s up the
  // clamp makes it the whole turn, never past it.
  const float step = engine::Clamp01(engine::Time::smoothDeltaTime() * kTurnRate);
  if (!LevelState::is_boss_mode) {
    if (!_nearestEnemy) return;
    engine::Transform* spine = _nearestEnemy->_bodySpine->transform();
    const engine::Vector3 d = spine->position() - rig->position();
    if (IsZero(d)) return;
    const engine::Quaternion look = engine::Quaternion::LookRotation(d, engine::Vector3::Up());
    rig->SetRotation(spine->localPosition().y < kSnapHeight ? Slerp(rig->rotation(), look, step) : look);
    return;
  }
  if (!spine_boss) return;
  // The rig stands at the world origin, so the spine's position is the direction to it.
  const engine::Vector3 v = spine_boss->transform()->position();
  if (IsZero(v)) return;
  rig->SetRotation(Slerp(rig->rotation(), engine::Quaternion::LookRotation(v, engine::Vector3::Up()), step));
}
