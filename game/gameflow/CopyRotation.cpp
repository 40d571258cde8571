/*
 * Remembers the joint's local rotation at Awake and on each Update turns the target's current
 * local rotation into the joint's targetRotation, measured from that start.
 */
#include "game/gameflow/CopyRotation.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<CopyRotation>("CopyRotation")
      .Field("_isActive", &CopyRotation::_isActive)
      .Field("_targetTransform", &CopyRotation::_targetTransform)
      .Field("_configurableJoint", &CopyRotation::_configurableJoint);
});
}  // namespace

void CopyRotation::Awake() {
  if (_configurableJoint) _startRotation = _configurableJoint->transform()->localRotation();
}

void CopyRotation::Update() {
  // When switched off or lacking a reference, the joint keeps the last target it was given.
  if (!_isActive || !_configurableJoint || !_targetTransform) return;
  SetTargetRotationLocal(*_configurableJoint, _targetTransform->localRotation(), _startRotation);
}

void CopyRotation::SetTargetRotationLocal(engine::ConfigurableJoint& joint, engine::Quaternion targetLocal,
                                          engine::Quaternion startLocal) {
  if (joint.configuredInWorldSpace) {
    engine::Log::Error(
        "SetTargetRotationLocal should not be used with joints that are configured in world space. For world space "
        "joints, use SetTargetRotation.");
    return;
  }
  const engine::Vector3 right = joint.axis;
  // The two cross products build a right-angled frame even if secondaryAxis is not perpendicular
  // to axis. With axes X and Y they give forward Z and up Y, so `world` is the identity.
  const engine::Vector3 forward = engine::Vector3::Cross(right, joint.secondaryAxis).Normalized();
  const engine::Vector3 up = engine::Vector3::Cross(forward, right).Normalized();
  const engine::Quaternion world = engine::Quaternion::LookRotation(forward, up);
  // With targetLocal equal to startLocal the product is the identity, so the joint is asked for no
  // turn.
  joint.targetRotation = world.Inverse() * targetLocal.Inverse() * startLocal * world;
}
