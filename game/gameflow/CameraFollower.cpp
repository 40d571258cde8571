/*
 * Stores the object's pose in the target's space once in Start, then rebuilds its world pose from
 * that in each LateUpdate.
 */
#include "game/gameflow/CameraFollower.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

// A member, so the registration reaches the private authored fields.
engine::Registrar CameraFollower::_content([] {
  engine::RegisterComponent<CameraFollower>("CameraFollower").Required("target", &CameraFollower::_target);
});

void CameraFollower::Start() {
  const engine::Transform* t = _target.Get();
  _offset = t->InverseTransformPoint(transform()->position());
  _turn = (t->rotation().Inverse() * transform()->rotation()).Normalized();
  _placed = transform()->position();
  _targetPosition = t->position();
  _targetRotation = t->rotation();
  _targetScale = t->lossyScale();
  _bound = true;
}

void CameraFollower::LateUpdate() {
  if (!_bound) return;
  const engine::Transform* t = _target.Get();
  // A position other than the one set last means someone moved the object. The new offset is
  // measured against the target's remembered pose, so the target's own motion since then is not
  // mixed in: target at x 10, scale 2, unrotated, object moved to 14, gives offset 2.
  if (_placed != transform()->position()) {
    const engine::Vector3 local = _targetRotation.Inverse() * (transform()->position() - _targetPosition);
    _offset = engine::Vector3(local.x / _targetScale.x, local.y / _targetScale.y, local.z / _targetScale.z);
  }
  transform()->SetPosition(t->TransformPoint(_offset));
  transform()->SetRotation((t->rotation() * _turn).Normalized());
  // Read back after the set, so that a rounding difference is not taken for a move.
  _placed = transform()->position();
  _targetPosition = t->position();
  _targetRotation = t->rotation();
  _targetScale = t->lossyScale();
}
