#pragma once
#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

// A light source. A directional light shines along its object's forward axis from infinitely far; point
// and spot lights shine from the object's position up to `range`.
class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;  // authored as "lightType"
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;  // full cone angle in degrees
};

}  // namespace engine
