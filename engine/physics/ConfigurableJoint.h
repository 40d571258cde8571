#pragma once
#include <limits>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct JointRecord;
class WorldImpl;
}  // namespace physics_detail

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };
enum class RotationDriveMode { XYAndZ = 0, Slerp = 1 };

// A limit of one joint axis: a distance for linear axes, degrees for angular ones.
struct SoftJointLimit {
  float limit = 0.0f;
  float bounciness = 0.0f;  // 0..1
  float contactDistance = 0.0f;
  bool operator==(const SoftJointLimit&) const = default;
};

// A spring toward the target rotation, with damping.
struct JointDrive {
  float positionSpring = 0.0f;
  float positionDamper = 0.0f;
  float maximumForce = std::numeric_limits<float>::max();
  bool operator==(const JointDrive&) const = default;
};

// Ties the body on this object to `connectedBody` (or to a fixed point in the world when it is empty)
// with per-axis freedom. The joint frame sits at `anchor` (in this object's space) with its x axis along
// `axis` and its y axis along `secondaryAxis` (made perpendicular); with configuredInWorldSpace the two
// axes are world directions. Angular limits are in degrees; the y limit cannot pass 90 degrees.
//
// The joint acts while it, its body and the connected body are in the simulation; it lets go when
// either body leaves (disabled, deactivated, destroyed) and takes hold again, from the poses of that
// moment, when both are back. If the connected body is destroyed the joint stays broken until another
// one is assigned. Fields take effect before the next physics step.
class ConfigurableJoint : public Behaviour {
 public:
  Ref<Rigidbody> connectedBody;
  Vector3 anchor;
  Vector3 connectedAnchor;                   // in the connected body's space (world space without one)
  bool autoConfigureConnectedAnchor = true;  // take connectedAnchor from where the anchor is at creation
  Vector3 axis{1, 0, 0};
  Vector3 secondaryAxis{0, 1, 0};
  bool configuredInWorldSpace = false;
  bool enableCollision = false;  // whether the two bodies collide with each other

  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;

  SoftJointLimit linearLimit;  // +-limit on each limited linear axis
  SoftJointLimit lowAngularXLimit;
  SoftJointLimit highAngularXLimit;
  SoftJointLimit angularYLimit;  // +-limit
  SoftJointLimit angularZLimit;  // +-limit

  // The rotation the drives aim for, in joint space, as the inverse of the body's turn away from its pose
  // when the joint took hold (identity: back to that pose).
  Quaternion targetRotation;
  RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;
  JointDrive angularXDrive;   // XYAndZ: about the joint's x axis
  JointDrive angularYZDrive;  // XYAndZ: about its y and z axes
  JointDrive slerpDrive;      // Slerp: about every axis

  ~ConfigurableJoint() override;

  // True while the joint holds its bodies.
  bool isHolding() const;
  // The body on this object the joint acts on.
  Rigidbody* body() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::WorldImpl;
  physics_detail::JointRecord* _record = nullptr;
};

}  // namespace engine
