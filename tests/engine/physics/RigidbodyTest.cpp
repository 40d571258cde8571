/*
 * Checks how rigidbodies move by stepping small scenes and comparing the result with values worked
 * out by hand. Steps are 0.02 s while frames are 1/60 s, so the tests run enough frames for the
 * steps they need and compare within tolerances. Tests that loop over a table destroy their object
 * and run one more frame before the next case, which reuses the same place.
 */
#include <cmath>

#include "PhysicsSupport.h"

namespace physics_test {
namespace {

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, FallingBodyComesToRestOnAStaticBox) {
  Floor();
  GameObject* ball = Ball("Ball", {0, 5, 0}, 0.5f);
  Rigidbody* rb = Body(ball);
  Seconds(0.5f);
  const float fallen = ball->transform()->position().y;
  // Free fall for 0.5 s covers 0.5 * 9.81 * 0.25 = 1.23. The factor 0.8 asks for only 0.98 of it,
  // so y must be below about 4.02 however the steps are integrated.
  EXPECT_LT(fallen, 5.0f - 0.5f * 9.81f * 0.25f * 0.8f) << "gravity pulls at about 9.81";
  EXPECT_LT(rb->velocity().y, -3.0f);
  Seconds(3);
  // The ball rests with its centre one radius above the floor's top. The fall takes just under a
  // second, which leaves over two seconds to settle.
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(rb->velocity().Magnitude(), 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, GravityIsSettableAndSwitchable) {
  GameObject* a = Ball("A", {0, 0, 0}, 0.5f);
  GameObject* b = Ball("B", {5, 0, 0}, 0.5f);
  Body(a);
  Body(b)->useGravity = false;
  EXPECT_EQ(World().gravity(), (Vector3{0, -9.81f, 0}));
  World().SetGravity({2, 0, 0});
  Seconds(1);
  // One second at 2 per second squared gives 2. The new vector replaces the old pull instead of
  // adding to it, so y stays at 0.
  EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().x, 2.0f, 0.05f);
  EXPECT_NEAR(a->transform()->position().y, 0.0f, 1e-4f);
  EXPECT_EQ(b->transform()->position(), (Vector3{5, 0, 0}));
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirRule) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step, for 10 units on a body of mass 2
  };
  // Force and Impulse are divided by the mass; Force and Acceleration are scaled by the step. In
  // table order the results are 0.1, 0.2, 5 and 10.
  const Case cases[] = {
      {ForceMode::Force, 10.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* go = Ball("Pushed", {0, 0, 0}, 0.5f);
    Rigidbody* rb = FloatingBody(go);
    rb->mass = 2;
    rb->AddForce({10, 0, 0}, c.mode);
    Frames(3);  // at least one fixed step
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f);
    // A force acts for one step only.
    Seconds(0.5f);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f);
    Object::Destroy(go);
    Frames(1);
  }
}

TEST_F(RigidbodyTest, TorqueAndAngularVelocityTurnTheBody) {
  GameObject* go = Box("Spinner", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = FloatingBody(go);
  rb->SetAngularVelocity({0, kPi, 0});
  // Read before any step runs: the setter must take effect at once.
  EXPECT_NEAR(rb->angularVelocity().y, kPi, 1e-5f);
  Seconds(0.5f);
  // Half a second at pi rad/s is a quarter turn about y.
  EXPECT_NEAR(go->transform()->eulerAngles().y, 90.0f, 1.5f);
  rb->SetAngularVelocity({});
  // VelocityChange leaves out the inertia, so a torque of 2 adds exactly 2 rad/s, and it shows
  // without a step.
  rb->AddTorque({0, 0, 2}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb->angularVelocity().z, 2.0f, 1e-5f);
}

TEST_F(RigidbodyTest, FrozenAxesDoNotMove) {
  struct Case {
    RigidbodyConstraints freeze;
    bool xMoves, yMoves, turns;
  };
  using C = RigidbodyConstraints;
  // The third row combines two flags: x still travels while the fall and the turning stop.
  const Case cases[] = {
      {C::None, true, true, true},
      {C::FreezePositionX, false, true, true},
      {C::FreezePositionY | C::FreezeRotation, true, false, false},
      {C::FreezeAll, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.freeze));
    GameObject* go = Box("Frozen", {0, 10, 0}, {1, 1, 1});
    Rigidbody* rb = Body(go);
    rb->angularDrag = 0;
    rb->SetVelocity({3, 0, 0});  // before the freeze: a frozen axis also stops
    rb->constraints = c.freeze;
    // Pushing along z at one unit along x from the centre gives a torque of (0, -5, 0), a spin
    // about y unless rotation is frozen.
    rb->AddForceAtPosition({0, 0, 5}, go->transform()->position() + Vector3{1, 0, 0}, ForceMode::Impulse);
    Seconds(0.5f);
    const Vector3 p = go->transform()->position();
    // In half a second a free body goes 3 * 0.5 = 1.5 along x and falls about 1.2, so 0.5
    // separates moving from frozen on both axes.
    EXPECT_EQ(std::fabs(p.x) > 0.5f, c.xMoves);
    EXPECT_EQ(std::fabs(p.y - 10.0f) > 0.5f, c.yMoves);
    EXPECT_EQ(std::fabs(rb->angularVelocity().Magnitude()) > 0.5f, c.turns);
    // Freeing the body lets it fall again.
    rb->constraints = C::None;
    Seconds(0.2f);
    // Even from rest, 0.2 s of gravity gives about -1.96.
    EXPECT_LT(rb->velocity().y, -1.0f);
    Object::Destroy(go);
    Frames(1);
  }
}

TEST_F(RigidbodyTest, DragSlowsTheBody) {
  GameObject* a = Ball("Dragged", {0, 0, 0}, 0.5f);
  GameObject* b = Ball("Free", {0, 5, 0}, 0.5f);
  Rigidbody* dragged = FloatingBody(a);
  Rigidbody* free = FloatingBody(b);
  dragged->drag = 1.0f;
  dragged->SetVelocity({10, 0, 0});
  free->SetVelocity({10, 0, 0});
  // One second is 50 steps, each keeping 1 - 1.0 * 0.02 = 0.98 of the speed, so the dragged ball
  // ends near 3.64.
  Seconds(1);
  // v(t) = v0 (1 - drag dt)^(t / dt)
  EXPECT_NEAR(dragged->velocity().x, 10.0f * std::pow(0.98f, 50.0f), 0.05f);
  EXPECT_NEAR(free->velocity().x, 10.0f, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  Floor();
  GameObject* pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
  Rigidbody* kin = Body(pusher);
  kin->isKinematic = true;
  GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  Body(crate);
  Frames(3);
  EXPECT_EQ(pusher->transform()->position(), (Vector3{-3, 0.5f, 0})) << "no gravity on a kinematic body";
  // Ninety moves of 0.05 carry the pusher from -3 to 1.5. They must be small: a single jump of 4.5
  // would land beyond the crate without touching it.
  for (int i = 0; i < 90; ++i) {
    pusher->transform()->Translate({0.05f, 0, 0});
    Frames(1);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 1.5f, 1e-4f);
  // The pusher's front face ends at x = 2, which puts the crate's centre near 2.5; 1.9 leaves room
  // for some overlap.
  EXPECT_GT(crate->transform()->position().x, 1.9f) << "the crate is pushed ahead of the kinematic box";

  kin->MovePosition({1.5f, 3, 0});
  EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-5f) << "a move happens in the step";
  // Two frames last 0.033 s, enough for at least one step to carry out the move.
  Frames(2);
  EXPECT_NEAR(pusher->transform()->position().y, 3.0f, 1e-5f);
}

TEST_F(RigidbodyTest, MovingADynamicBodysTransformTeleportsItKeepingVelocity) {
  GameObject* go = Ball("Teleported", {0, 0, 0}, 0.5f);
  Rigidbody* rb = FloatingBody(go);
  rb->SetVelocity({1, 0, 0});
  Seconds(0.5f);
  // This also puts x back to 0, so another half second at speed 1 ends at 0.5 again; without the
  // reset it would be near 1. The jump itself must add no velocity along y.
  go->transform()->SetPosition({0, 20, 0});
  Seconds(0.5f);
  EXPECT_NEAR(go->transform()->position().y, 20.0f, 1e-4f);
  EXPECT_NEAR(go->transform()->position().x, 0.5f, 0.03f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, ObjectScaleAppliesToColliders) {
  Floor();
  GameObject* tall = Box("Tall", {0, 3, 0}, {1, 1, 1});
  tall->transform()->SetLocalScale({1, 4, 1});
  Body(tall);
  GameObject* parent = GameObject::Create("Scaled");
  parent->transform()->SetLocalScale({2, 2, 2});
  GameObject* ball = Ball("Ball", {}, 0.5f);
  // Passing false keeps the local values, so the parent's scale of 2 applies: the ball starts at
  // (5, 3, 0) with a world radius of 1.
  ball->transform()->SetParent(parent->transform(), false);
  ball->transform()->SetLocalPosition({2.5f, 1.5f, 0});
  Body(ball);
  Seconds(2);
  // Scaled to a height of 4, the box rests with its centre at 2; the unscaled collider would let
  // it sink to 0.5.
  EXPECT_NEAR(tall->transform()->position().y, 2.0f, 0.03f);
  EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.03f);
  const Bounds b = tall->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.size().y, 4.0f, 1e-4f);
  EXPECT_NEAR(b.min().y, 0.0f, 0.03f);
}

TEST_F(RigidbodyTest, ChildCollidersWithoutTheirOwnBodyMakeOneCompoundBody) {
  Floor();
  GameObject* root = GameObject::Create("Dumbbell");
  root->transform()->SetPosition({0, 3, 0});
  // The parent is set before the local position, so the offset counts from the root: the left ball
  // starts at (-1, 3, 0).
  auto child = [&](const char* name, Vector3 local, float radius) {
    GameObject* go = Ball(name, {}, radius);
    go->transform()->SetParent(root->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go;
  };
  GameObject* left = child("Left", {-1, 0, 0}, 0.5f);
  GameObject* right = child("Right", {1, 0, 0}, 0.5f);
  // A child with a body of its own is not part of the root's shape: it falls between the two balls.
  GameObject* loose = child("Loose", {0, 3, 0}, 0.25f);
  Body(loose);
  Rigidbody* rb = Body(root);
  EXPECT_EQ(left->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
  EXPECT_EQ(loose->GetComponent<SphereCollider>()->attachedRigidbody(), loose->GetComponent<Rigidbody>());
  Seconds(2.5f);
  // The two rigidbodies count, but neither the static floor nor the child balls do.
  EXPECT_EQ(World().bodyCount(), 2);
  EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(Vector3::Distance(left->transform()->position(), right->transform()->position()), 2.0f, 1e-3f);
  EXPECT_NEAR(left->transform()->position().y, 0.5f, 0.03f);
  // The gap between the balls is 1 wide and the loose ball 0.5, so it drops through from y = 6 and
  // rests on its own radius.
  EXPECT_NEAR(loose->transform()->position().y, 0.25f, 0.03f);
  EXPECT_NEAR(loose->transform()->position().x, 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, SleepingBodyWakesWhenPushed) {
  GameObject* go = Ball("Sleeper", {0, 0, 0}, 0.5f);
  Rigidbody* rb = FloatingBody(go);
  Frames(2);
  rb->Sleep();
  EXPECT_TRUE(rb->isSleeping());
  // The push must wake the body at once, before a step runs, and must not be lost: 3 units per
  // second for 0.5 s gives the 1.5 checked below.
  rb->AddForce({0, 3, 0}, ForceMode::VelocityChange);
  EXPECT_FALSE(rb->isSleeping());
  Seconds(0.5f);
  EXPECT_NEAR(go->transform()->position().y, 1.5f, 0.05f);
}

}  // namespace
}  // namespace physics_test
