/*
 * Derives world placement by recursing up the parent chain, and turns world values back into local
 * ones when they are set. Only local values are stored, so a parent's move reaches its descendants
 * without any update. Each setter ends in Touch, which stamps the change for code that caches
 * world placements. SetParent relinks the hierarchy and hands a change of active state to World.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Vector3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

Quaternion Transform::rotation() const {
  return _parent ? (_parent->rotation() * _localRotation).Normalized() : _localRotation;
}

Vector3 Transform::lossyScale() const {
  return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

// Scales, then rotates, then moves. With this transform at (10, 0, 0), unrotated and at scale 2,
// local (1, 0, 0) becomes (12, 0, 0).
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = rotation() * Vector3::Scale(lossyScale(), local) + Vector3{};
  return p + position();
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 d = rotation().Inverse() * (world - position());
  Vector3 s = lossyScale();
  // An axis with zero scale has no inverse, so its local coordinate comes out as 0 instead of
  // infinity.
  auto inv = [](float v) { return v != 0 ? 1.0f / v : 0.0f; };
  return Vector3::Scale(d, {inv(s.x), inv(s.y), inv(s.z)});
}

void Transform::SetPosition(Vector3 worldPosition) {
  _localPosition = _parent ? _parent->InverseTransformPoint(worldPosition) : worldPosition;
  Touch();
}

void Transform::SetRotation(Quaternion worldRotation) {
  _localRotation = _parent ? (_parent->rotation().Inverse() * worldRotation).Normalized() : worldRotation;
  Touch();
}

void Transform::LookAt(Vector3 worldTarget, Vector3 upAxis) {
  Vector3 dir = worldTarget - position();
  // Within about 1e-6 units of the target there is no usable direction, so the rotation stays.
  if (dir.SqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(dir, upAxis));
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
  return _parent ? _parent->localToWorldMatrix() * local : local;
}

int Transform::GetSiblingIndex() const {
  if (!_parent) {
    const auto& roots = gameObject()->scene()->roots();
    auto it = std::find(roots.begin(), roots.end(), this);
    return static_cast<int>(it - roots.begin());
  }
  auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
  return static_cast<int>(it - _parent->_children.begin());
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

// Takes the first child of a matching name at each level and never backtracks: for "Arm/Hand", a
// first Arm without a Hand gives nullptr even if a second Arm has one.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : cur->_children)
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == _parent) return;
  // IsChildOf counts the transform itself, so this also refuses a transform as its own parent. A
  // cycle would make the walks up the chain endless.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("SetParent: cannot move a transform under its own descendant");
    return;
  }
  GameObject* go = gameObject();
  // World values depend on _parent, so they are read before the relinking.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  const bool wasActive = go->activeInHierarchy();

  if (_parent) {
    std::erase(_parent->_children, this);
  } else {
    go->scene()->RemoveRoot(this);
  }
  _parent = newParent;
  Touch();
  if (newParent) {
    newParent->_children.push_back(this);
    if (newParent->gameObject()->scene() != go->scene()) {
      Log::Warning("SetParent across scenes keeps the object owned by its own scene");
    }
  } else {
    go->scene()->AddRoot(this);
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = newParent ? newParent->lossyScale() : Vector3::One();
    // World scale 6 under a parent of scale 2 gives local 3; under a zero-scaled parent axis the
    // world value is kept as the local one.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    _localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  const bool nowActive = go->activeSelf() && (!newParent || newParent->gameObject()->activeInHierarchy());
  if (nowActive != wasActive) {
    if (nowActive)
      World::Get().HierarchyActivated(go);
    else
      World::Get().HierarchyDeactivated(go);
  }
}

}  // namespace engine
