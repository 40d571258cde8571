/*
 * Checks two components that turn objects as frames run: one spins its own transform, the other
 * turns a target's local rotation into the target rotation of a configurable joint. Both tests
 * build their objects in code, advance time with Frames and compare angles within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameflow/CopyRotation.h"
#include "game/gameflow/Rotator.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class RotatorTest : public testing_support::EngineTest {};
class CopyRotationTest : public testing_support::EngineTest {};

TEST_F(RotatorTest, SpinsAboutItsOwnAxesEveryPhysicsStep) {
  auto* r = GameObject::Create("Spinner")->AddComponent<Rotator>();
  // With x and y stopped, the z speed keeps its default, and fifty steps add up to 50 degrees, one
  // degree a step.
  r->xSpeed = 0;
  r->ySpeed = 0;
  Frames(60);  // one second: fifty 0.02 s steps
  EXPECT_NEAR(r->transform()->localEulerAngles().z, 50.0f, 0.5f);
}

TEST_F(CopyRotationTest, DrivesTheJointTowardTheTargetsLocalRotation) {
  GameObject* limb = GameObject::Create("Limb");
  limb->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 10));
  auto* body = limb->AddComponent<Rigidbody>();
  // Being kinematic, the limb is not moved by joint forces, so the test looks at the drive value
  // alone.
  body->isKinematic = true;
  auto* joint = limb->AddComponent<ConfigurableJoint>();
  GameObject* target = GameObject::Create("Target");
  target->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 10));
  GameObject* copier = GameObject::Create("Copier");
  {
    CreationBatch batch;
    auto* c = copier->AddComponent<CopyRotation>();
    c->_targetTransform = target->transform();
    c->_configurableJoint = joint;
  }
  Frames(1);
  // The target holds the starting rotation: no drive.
  const Quaternion q = joint->targetRotation;
  // A quaternion and its negation are the same rotation, so no rotation may show as w = 1 or w =
  // -1.
  EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-5f);
  // From the start at 10 to 40 is 30 degrees; the joint takes the inverse, -30, which reads as
  // 330.
  target->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 40));
  Frames(1);
  // 30 degrees back about the joint's forward axis (its frame is the object's own for axis x, secondary y).
  EXPECT_NEAR(joint->targetRotation.EulerAngles().z, 330.0f, 0.1f);

  joint->configuredInWorldSpace = true;
  // Saved before the target moves to 80, so equality afterwards shows that the world-space joint
  // was refused and left unwritten.
  const Quaternion before = joint->targetRotation;
  target->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 80));
  LogCapture log;
  Frames(1);
  EXPECT_TRUE(log.Contains(
      "SetTargetRotationLocal should not be used with joints that are configured in world space. For world space "
      "joints, use SetTargetRotation."));
  EXPECT_EQ(joint->targetRotation, before);
}

}  // namespace
