#pragma once
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine::physics_detail {

// A transform's world placement, worked out in one walk down from its root. Transform::position()
// recomputes every ancestor's placement at every level (quadratic in the depth, and the figures' rigs
// are deep); this does each level once, with the very same arithmetic in the same order, so the
// results are equal to the last bit.
struct WorldPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;  // lossy scale

  // The placement of `child`, a child of the transform this is the placement of.
  WorldPose Child(const Transform& child) const {
    WorldPose w;
    const Vector3 p = rotation * Vector3::Scale(scale, child.localPosition()) + Vector3{};
    w.position = p + position;
    w.rotation = (rotation * child.localRotation()).Normalized();
    w.scale = Vector3::Scale(scale, child.localScale());
    return w;
  }

  // The local rotation and position that put a child of this placement at `worldRotation` and
  // `worldPosition`: what Transform::SetRotation and SetPosition store.
  Quaternion LocalRotationFor(Quaternion worldRotation) const {
    return (rotation.Inverse() * worldRotation).Normalized();
  }
  Vector3 LocalPositionFor(Vector3 worldPosition) const {
    const Vector3 d = rotation.Inverse() * (worldPosition - position);
    auto inv = [](float v) { return v != 0 ? 1.0f / v : 0.0f; };
    return Vector3::Scale(d, {inv(scale.x), inv(scale.y), inv(scale.z)});
  }

  static WorldPose Of(const Transform& t) {
    constexpr int kMaxDepth = 64;
    const Transform* chain[kMaxDepth];
    int n = 0;
    for (const Transform* a = &t; a; a = a->parent()) {
      if (n == kMaxDepth) return {t.position(), t.rotation(), t.lossyScale()};
      chain[n++] = a;
    }
    const Transform& root = *chain[n - 1];
    WorldPose w{root.localPosition(), root.localRotation(), root.localScale()};
    for (int i = n - 2; i >= 0; --i) w = w.Child(*chain[i]);
    return w;
  }
};

}  // namespace engine::physics_detail
