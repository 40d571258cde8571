/*
 * Exercises ConfigurableJoint between two bodies and between a body and the world: locked axes, an
 * angular limit, a rotation drive, and what happens when the connected body is deactivated,
 * destroyed or cleared. Most tests place the bodies first, join them with Tie, then step the
 * simulation and compare poses. The anchor is chosen from those starting positions, so moving a
 * body in a test means working its anchor out again.
 */
#include <cmath>

#include "PhysicsSupport.h"
#include "engine/core/Log.h"

namespace physics_test {
namespace {

class ConfigurableJointTest : public PhysicsTest {
 protected:
  // `go`'s body tied to `to` (nullptr: the world) at `anchor` (in go's space), linear axes locked.
  static ConfigurableJoint* Tie(GameObject* go, Rigidbody* to, Vector3 anchor = {}) {
    auto* j = go->AddComponent<ConfigurableJoint>();
    j->connectedBody = to;
    j->anchor = anchor;
    // The angular axes are left at their defaults, so a test that needs a rigid hold locks them
    // itself.
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    return j;
  }
  static float AngleBetween(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; otherwise two
    // equal rotations could read as 360 degrees apart.
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can push the dot product of equal rotations just above 1, where acos gives NaN,
    // hence the clamp. A dot product of 0.866 gives 2 * 30 = 60 degrees.
    return 2.0f * std::acos(std::min(1.0f, d)) * kRad2Deg;
  }
};

TEST_F(ConfigurableJointTest, LockedJointHoldsTwoBodiesTogetherUnderGravity) {
  Floor();
  GameObject* a = Box("A", {0, 4, 0}, {1, 1, 1});
  GameObject* b = Box("B", {1.5f, 4, 0}, {1, 1, 1});
  Rigidbody* ra = Body(a);
  Body(b, 3.0f);
  // B's anchor lies at x = 1.5 - 0.75 = 0.75, halfway between the centres and in the gap between
  // the boxes, so the joint and not contact keeps them 1.5 apart.
  ConfigurableJoint* j = Tie(b, ra, {-0.75f, 0, 0});
  j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
  Seconds(0.5f);
  EXPECT_TRUE(j->isHolding());
  EXPECT_EQ(World().activeJointCount(), 1);
  // Free fall for 0.5 s covers about 1.2, from 4 down to roughly 2.8; a joint that held the pair
  // to the world would fail here.
  EXPECT_LT(a->transform()->position().y, 3.0f) << "they fall";
  Seconds(2.5f);
  EXPECT_NEAR(Vector3::Distance(a->transform()->position(), b->transform()->position()), 1.5f, 0.03f);
  EXPECT_NEAR(a->transform()->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.05f);
  EXPECT_LT(AngleBetween(a->transform()->rotation(), b->transform()->rotation()), 2.0f);
}

TEST_F(ConfigurableJointTest, PendulumKeepsItsLengthAndSwingsDown) {
  GameObject* pivot = Box("Pivot", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
  Rigidbody* anchor = Body(pivot);
  anchor->isKinematic = true;
  GameObject* bob = Ball("Bob", {2, 5, 0}, 0.25f);
  Body(bob);
  // The anchor, 2 to the left of the bob, falls on the pivot's centre, so the bob swings on an arm
  // of 2 and its lowest point is y = 3.
  Tie(bob, anchor, {-2, 0, 0});
  float lowest = 5;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    lowest = std::min(lowest, bob->transform()->position().y);
    EXPECT_NEAR(Vector3::Distance(bob->transform()->position(), pivot->transform()->position()), 2.0f, 0.05f);
  }
  EXPECT_LT(lowest, 3.2f) << "it swings through the bottom";
}

TEST_F(ConfigurableJointTest, JointWithoutConnectedBodyHoldsToTheWorld) {
  GameObject* go = Box("Pinned", {3, 7, 0}, {1, 1, 1});
  Body(go);
  ConfigurableJoint* j = Tie(go, nullptr);
  j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
  Seconds(1);
  EXPECT_NEAR(go->transform()->position().y, 7.0f, 0.02f);
  EXPECT_NEAR(go->transform()->position().x, 3.0f, 0.02f);
}

TEST_F(ConfigurableJointTest, JointLetsGoWhenEitherBodyLeavesAndHoldsAgainWhenBack) {
  GameObject* top = Box("Top", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* anchor = Body(top);
  anchor->isKinematic = true;
  GameObject* hanging = Ball("Hanging", {0, 4, 0}, 0.25f);
  Body(hanging);
  ConfigurableJoint* j = Tie(hanging, anchor, {0, 1, 0});
  Seconds(0.5f);
  EXPECT_NEAR(hanging->transform()->position().y, 4.0f, 0.02f);

  top->SetActive(false);
  Seconds(0.3f);
  EXPECT_FALSE(j->isHolding());
  // 0.3 s of free fall is about 0.44, which puts the ball near 3.56.
  EXPECT_LT(hanging->transform()->position().y, 3.7f) << "released, it falls";

  // Back: the joint takes hold where the two are now.
  top->SetActive(true);
  // The frames let the joint take hold again before the height is read; that height, not the
  // original 4, is what it must keep.
  Frames(2);
  const float caught = hanging->transform()->position().y;
  Seconds(0.5f);
  EXPECT_TRUE(j->isHolding());
  EXPECT_NEAR(hanging->transform()->position().y, caught, 0.15f);

  // A destroyed connected body breaks the joint for good.
  Object::Destroy(top);
  Seconds(0.5f);
  EXPECT_FALSE(j->isHolding());
  // A free ball drops about 1.2 in this half second, while a joint still holding would keep it
  // near the caught height.
  EXPECT_LT(hanging->transform()->position().y, caught - 1.0f);
  EXPECT_EQ(World().activeJointCount(), 0);
}

TEST_F(ConfigurableJointTest, ClearingTheConnectedBodyPinsToTheWorldWhereItIs) {
  GameObject* carrier = Box("Carrier", {0, 3, 0}, {1, 1, 1});
  Rigidbody* rc = FloatingBody(carrier);
  GameObject* cargo = Ball("Cargo", {0, 2, 0}, 0.25f);
  Rigidbody* rcargo = FloatingBody(cargo);
  ConfigurableJoint* j = Tie(cargo, rc, {0, 1, 0});
  j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
  // Both bodies get the same velocity, so the joint has no difference to pull against at the
  // start.
  rc->SetVelocity({2, 0, 0});
  rcargo->SetVelocity({2, 0, 0});
  Seconds(1);
  EXPECT_NEAR(cargo->transform()->position().x, carrier->transform()->position().x, 0.05f) << "carried along";
  j->connectedBody = nullptr;
  const Vector3 there = cargo->transform()->position();
  Seconds(1);
  EXPECT_TRUE(j->isHolding());
  EXPECT_LT(Vector3::Distance(cargo->transform()->position(), there), 0.1f);
  // The carrier, no longer tied to the cargo, keeps its speed of 2 and moves about 2 further on
  // while the cargo stays.
  EXPECT_GT(carrier->transform()->position().x, there.x + 1.5f);
}

TEST_F(ConfigurableJointTest, AngularDriveTurnsTheBodyToTheTargetRotation) {
  GameObject* go = Box("Driven", {0, 2, 0}, {1, 0.2f, 0.2f});
  Rigidbody* rb = FloatingBody(go);
  ConfigurableJoint* j = Tie(go, nullptr);
  j->rotationDriveMode = RotationDriveMode::Slerp;
  j->slerpDrive.positionSpring = 40;
  j->slerpDrive.positionDamper = 4;
  // The target is the inverse of the turn, in joint space (here the object's own axes).
  j->targetRotation = Quaternion::Euler(0, 0, -60);
  Seconds(3);
  EXPECT_LT(AngleBetween(go->transform()->rotation(), Quaternion::Euler(0, 0, 60)), 3.0f);
  EXPECT_NEAR(rb->angularVelocity().Magnitude(), 0.0f, 0.05f);

  j->targetRotation = Quaternion::Identity();
  Seconds(3);
  EXPECT_LT(AngleBetween(go->transform()->rotation(), Quaternion::Identity()), 3.0f);
}

TEST_F(ConfigurableJointTest, AngularLimitStopsTheTurn) {
  GameObject* go = Box("Hinged", {0, 2, 0}, {1, 0.2f, 0.2f});
  Rigidbody* rb = FloatingBody(go);
  ConfigurableJoint* j = Tie(go, nullptr);
  j->angularXMotion = j->angularYMotion = ConfigurableJointMotion::Locked;
  j->angularZMotion = ConfigurableJointMotion::Limited;
  j->angularZLimit.limit = 20;
  // The joint gets its frames while the box is still unturned, so the limit is measured from that
  // pose.
  Frames(2);
  // 3 rad/s is about 172 degrees per second, so the box meets the 20 degree limit early in the
  // second and would turn far past it if the limit failed.
  rb->SetAngularVelocity({0, 0, 3});
  Seconds(1);
  const float z = go->transform()->eulerAngles().z;
  EXPECT_GT(z, 15.0f);
  EXPECT_LT(z, 22.0f);
  EXPECT_NEAR(go->transform()->eulerAngles().x, 0.0f, 1.0f);
}

TEST_F(ConfigurableJointTest, JointWithoutABodyIsReported) {
  LogCapture capture;
  GameObject* go = GameObject::Create("Loose");
  go->AddComponent<ConfigurableJoint>();
  Frames(3);
  // Three frames have run, so a count of 1 also shows that the message is not repeated each frame.
  EXPECT_EQ(capture.Count("ConfigurableJoint on 'Loose' needs a Rigidbody on the same object"), 1);
}

}  // namespace
}  // namespace physics_test
