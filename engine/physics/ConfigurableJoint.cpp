/*
 * Exposes the joint's settings to content and ties the joint to the physics world: enabling adds
 * it, disabling or destroying removes it. Nothing is solved here; the world's implementation does
 * that work, and this code only tests _record to learn whether the joint was added.
 */
#include "engine/physics/ConfigurableJoint.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {
namespace {
Registrar reg([] {
  using M = ConfigurableJointMotion;
  RegisterEnum<M>("ConfigurableJointMotion", {{"Locked", M::Locked}, {"Limited", M::Limited}, {"Free", M::Free}});
  RegisterEnum<RotationDriveMode>("RotationDriveMode",
                                  {{"XYAndZ", RotationDriveMode::XYAndZ}, {"Slerp", RotationDriveMode::Slerp}});
  RegisterRecord<SoftJointLimit>("SoftJointLimit")
      .Field("limit", &SoftJointLimit::limit)
      .Field("bounciness", &SoftJointLimit::bounciness)
      .Field("contactDistance", &SoftJointLimit::contactDistance);
  RegisterRecord<JointDrive>("JointDrive")
      .Field("positionSpring", &JointDrive::positionSpring)
      .Field("positionDamper", &JointDrive::positionDamper)
      .Field("maximumForce", &JointDrive::maximumForce);
  using J = ConfigurableJoint;
  // Each string is the content key for its member and is independent of the C++ name, so a renamed
  // member can keep its string and still match existing content.
  RegisterComponent<J>("ConfigurableJoint")
      .Field("connectedBody", &J::connectedBody)
      .Field("anchor", &J::anchor)
      .Field("connectedAnchor", &J::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &J::autoConfigureConnectedAnchor)
      .Field("axis", &J::axis)
      .Field("secondaryAxis", &J::secondaryAxis)
      .Field("configuredInWorldSpace", &J::configuredInWorldSpace)
      .Field("enableCollision", &J::enableCollision)
      .Field("xMotion", &J::xMotion)
      .Field("yMotion", &J::yMotion)
      .Field("zMotion", &J::zMotion)
      .Field("angularXMotion", &J::angularXMotion)
      .Field("angularYMotion", &J::angularYMotion)
      .Field("angularZMotion", &J::angularZMotion)
      .Field("linearLimit", &J::linearLimit)
      .Field("lowAngularXLimit", &J::lowAngularXLimit)
      .Field("highAngularXLimit", &J::highAngularXLimit)
      .Field("angularYLimit", &J::angularYLimit)
      .Field("angularZLimit", &J::angularZLimit)
      .Field("targetRotation", &J::targetRotation)
      .Field("rotationDriveMode", &J::rotationDriveMode)
      .Field("angularXDrive", &J::angularXDrive)
      .Field("angularYZDrive", &J::angularYZDrive)
      .Field("slerpDrive", &J::slerpDrive);
});
}  // namespace

// A joint that still has a record must leave the world here, or the world could go on using a
// destroyed object. Without a record the world is not looked up at all, so there need not be one.
ConfigurableJoint::~ConfigurableJoint() {
  if (_record) PhysicsWorld::Current()->impl().RemoveJoint(this);
}

// With no current world the joint is enabled but stays out, and nothing here tries again until the
// next OnEnable.
void ConfigurableJoint::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->impl().AddJoint(this);
}

void ConfigurableJoint::OnDisable() {
  if (_record) PhysicsWorld::Current()->impl().RemoveJoint(this);
}

// Being enabled is not enough: a joint whose record has no constraint yet, or no longer, also
// gives false.
bool ConfigurableJoint::isHolding() const { return _record && _record->constraint; }

// Looked up on each call, not cached, so it follows changes to the object's components.
Rigidbody* ConfigurableJoint::body() const { return GetComponent<Rigidbody>(); }

}  // namespace engine
