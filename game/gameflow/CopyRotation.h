#pragma once
#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/physics/ConfigurableJoint.h"

// Drives a configurable joint so that its body follows the local rotation of another transform (a
// physical limb copying an animated one).
class CopyRotation : public engine::Behaviour {
 public:
  bool _isActive = true;
  engine::Ref<engine::Transform> _targetTransform;
  engine::Ref<engine::ConfigurableJoint> _configurableJoint;

  void Awake() override;
  void Update() override;

  // The joint target that turns the joint's body from its starting local rotation to `targetLocal`, in the
  // joint's own frame. A joint configured in world space is refused (logged) and left unchanged.
  static void SetTargetRotationLocal(engine::ConfigurableJoint& joint, engine::Quaternion targetLocal,
                                     engine::Quaternion startLocal);

 private:
  engine::Quaternion _startRotation;
};
