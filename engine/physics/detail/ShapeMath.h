#pragma once
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace engine::physics_detail {

// A collider's shape with its object's scale applied, in the object's unscaled axes.
struct ScaledShape {
  Collider::Shape::Kind kind = Collider::Shape::Kind::Box;
  Vector3 center;        // offset from the object's origin
  Vector3 halfExtents;   // box
  float radius = 0;      // sphere, capsule
  float halfLength = 0;  // capsule: half the straight part between the caps
  int axis = 1;          // capsule
  bool operator==(const ScaledShape&) const = default;
};

inline Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline float Component(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

inline ScaledShape ScaleShape(const Collider::Shape& s, Vector3 lossyScale) {
  const Vector3 scale = Abs(lossyScale);
  ScaledShape out;
  out.kind = s.kind;
  out.center = Vector3::Scale(s.center, lossyScale);
  switch (s.kind) {
    case Collider::Shape::Kind::Box: out.halfExtents = Vector3::Scale(Abs(s.size), scale) * 0.5f; break;
    case Collider::Shape::Kind::Sphere: out.radius = std::fabs(s.radius) * std::max({scale.x, scale.y, scale.z}); break;
    case Collider::Shape::Kind::Capsule: {
      out.axis = std::clamp(s.axis, 0, 2);
      const float across = std::max(Component(scale, (out.axis + 1) % 3), Component(scale, (out.axis + 2) % 3));
      out.radius = std::fabs(s.radius) * across;
      const float half = std::fabs(s.height) * Component(scale, out.axis) * 0.5f;
      out.halfLength = std::max(0.0f, half - out.radius);
      break;
    }
  }
  return out;
}

// The radius of the largest sphere around the shape's centre that stays inside it.
inline float InnerRadius(const ScaledShape& s) {
  switch (s.kind) {
    case Collider::Shape::Kind::Box: return std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
    case Collider::Shape::Kind::Sphere:
    case Collider::Shape::Kind::Capsule: return s.radius;
  }
  return 0;
}

}  // namespace engine::physics_detail
