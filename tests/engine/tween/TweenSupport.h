#pragma once
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenSystem.h"
#include "support/EngineFixture.h"

namespace tween_test {

inline engine::Transform* MakeTransform(const std::string& name = "Target", engine::Transform* parent = nullptr) {
  return engine::GameObject::Create(name, parent)->transform();
}

// The angle in degrees of the transform's local x axis in the XY plane (a turn about z).
inline float AngleAboutZ(const engine::Transform* t) {
  const engine::Vector3 r = t->localRotation() * engine::Vector3::Right();
  return std::atan2(r.y, r.x) * engine::kRad2Deg;
}

// Difference of two angles folded into (-180, 180].
inline float AngleStep(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace tween_test
