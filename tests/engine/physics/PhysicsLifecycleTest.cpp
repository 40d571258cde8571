#include "PhysicsSupport.h"

namespace physics_test {
namespace {

class PhysicsLifecycleTest : public PhysicsTest {};

TEST_F(PhysicsLifecycleTest, DeactivatingRemovesFromTheWorldAndActivatingRestores) {
  GameObject* shelf = Box("Shelf", {0, 2, 0}, {4, 0.2f, 4});
  GameObject* ball = Ball("Ball", {0, 3, 0}, 0.5f);
  Rigidbody* rb = Body(ball);
  Seconds(1);
  EXPECT_NEAR(ball->transform()->position().y, 2.6f, 0.03f);
  EXPECT_EQ(World().bodyCount(), 1);
  EXPECT_EQ(World().staticColliderCount(), 1);

  // An inactive body neither moves nor counts.
  ball->SetActive(false);
  EXPECT_FALSE(rb->isInWorld());
  EXPECT_EQ(World().bodyCount(), 0);
  ball->transform()->SetPosition({0, 10, 0});
  Seconds(0.5f);
  EXPECT_EQ(ball->transform()->position(), (Vector3{0, 10, 0}));

  // Back from where its transform stands, at rest.
  ball->SetActive(true);
  EXPECT_TRUE(rb->isInWorld());
  EXPECT_EQ(rb->velocity(), Vector3{});
  Seconds(2);
  EXPECT_NEAR(ball->transform()->position().y, 2.6f, 0.03f);

  // Without its shelf (inactive) it falls through where the shelf stood.
  shelf->SetActive(false);
  EXPECT_EQ(World().staticColliderCount(), 0);
  Seconds(1);
  EXPECT_LT(ball->transform()->position().y, 0.0f);
}

TEST_F(PhysicsLifecycleTest, DisabledColliderStopsCollidingAndReenabledCollidesAgain) {
  GameObject* floor = Floor();
  auto* log = floor->AddComponent<ContactLog>();
  GameObject* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f);
  Rigidbody* rb = Body(ball);
  Seconds(0.5f);
  EXPECT_EQ(log->collisions.size(), 1u);
  auto* collider = ball->GetComponent<SphereCollider>();
  collider->SetEnabled(false);
  Seconds(0.5f);
  EXPECT_LT(ball->transform()->position().y, 0.0f);
  // Put back on top and switched on: a new contact.
  rb->SetVelocity({});
  ball->transform()->SetPosition({0, 1, 0});
  collider->SetEnabled(true);
  Seconds(1);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
  EXPECT_EQ(log->collisions.size(), 2u);
}

// Colliders going out and back in (a pooled bullet's every shot) take the size they have when they come
// back, whatever sizes the colliders that left before them had, body colliders and static ones alike.
TEST_F(PhysicsLifecycleTest, CollidersSwitchedOffAndOnComeBackAtTheirCurrentSize) {
  GameObject* floor = Floor();
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* a = Ball("A", {0, 0.5f, 0}, 0.5f);
  GameObject* b = Ball("B", {-5, 1, 0}, 1.0f);
  Rigidbody* bodyA = Body(a);
  Rigidbody* bodyB = Body(b);
  GameObject* shelf = Box("Shelf", {10, 1, 0}, {2, 0.2f, 2});
  GameObject* crate = Box("Crate", {10, 2, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* crateBody = Body(crate);
  Seconds(1.5f);
  const size_t contactsBefore = floorLog->collisions.size();

  struct Case {
    float radiusA, radiusB, shelfHeight;
  };
  const Case cases[] = {
      {1.0f, 0.5f, 0.2f},    // the two balls trade sizes in one step
      {1.0f, 0.5f, 1.0f},    // same sizes again; the shelf grows
      {0.25f, 0.25f, 0.2f},  // both shrink to one size; the shelf back as it was
      {0.5f, 1.0f, 0.6f},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "round " << round++);
    auto* ca = a->GetComponent<SphereCollider>();
    auto* cb = b->GetComponent<SphereCollider>();
    auto* cs = shelf->GetComponent<BoxCollider>();
    ca->SetEnabled(false);
    cb->SetEnabled(false);
    cs->SetEnabled(false);
    Frames(1);
    ca->radius = c.radiusA;
    cb->radius = c.radiusB;
    cs->size = {2, c.shelfHeight, 2};
    const float shelfTop = 1 + c.shelfHeight / 2;
    a->transform()->SetPosition({0, c.radiusA + 0.5f, 0});
    b->transform()->SetPosition({-5, c.radiusB + 0.5f, 0});
    crate->transform()->SetPosition({10, shelfTop + 1, 0});
    for (Rigidbody* rb : {bodyA, bodyB, crateBody}) rb->SetVelocity({});
    ca->SetEnabled(true);
    cb->SetEnabled(true);
    cs->SetEnabled(true);
    Seconds(1.5f);
    EXPECT_NEAR(a->transform()->position().y, c.radiusA, 0.03f);
    EXPECT_NEAR(b->transform()->position().y, c.radiusB, 0.03f);
    EXPECT_NEAR(crate->transform()->position().y, shelfTop + 0.25f, 0.03f);
  }
  // Each return of the two balls is a new contact with the floor.
  EXPECT_EQ(floorLog->collisions.size(), contactsBefore + 2 * std::size(cases));
  EXPECT_EQ(World().bodyCount(), 3);
  EXPECT_EQ(World().staticColliderCount(), 2);
}

// The simulation writes a body's pose into its transform and reads it back the way the transform
// itself computes it: deep in a turned, scaled hierarchy the two must agree to the last bit, or the
// next step would take the difference for an outside move and the body would never come to rest.
TEST_F(PhysicsLifecycleTest, ABodyDeepInATurnedScaledHierarchyComesToRestAndStays) {
  Floor();
  Transform* parent = nullptr;
  for (int i = 0; i < 6; ++i) {
    GameObject* level = GameObject::Create("Level" + std::to_string(i), parent);
    level->transform()->SetLocalPosition({0.3f, 0.5f, -0.2f});
    level->transform()->SetLocalEulerAngles({0, 37.0f * static_cast<float>(i + 1), 0});
    level->transform()->SetLocalScale(Vector3::One() * (i % 2 == 0 ? 2.0f : 0.5f));
    parent = level->transform();
  }
  GameObject* crate = GameObject::Create("Crate", parent);
  crate->transform()->SetLocalPosition({0, 2, 0});
  crate->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  Rigidbody* rb = Body(crate);
  Seconds(4);
  EXPECT_NEAR(crate->transform()->position().y, 0.25f, 0.03f);
  EXPECT_TRUE(rb->isSleeping());
  const Vector3 restsAt = crate->transform()->position();
  const Quaternion turnedTo = crate->transform()->rotation();
  Seconds(1);
  EXPECT_TRUE(rb->isSleeping());
  EXPECT_EQ(crate->transform()->position(), restsAt);
  EXPECT_EQ(crate->transform()->rotation(), turnedTo);
}

TEST_F(PhysicsLifecycleTest, DestroyingTheBodyLeavesItsCollidersStatic) {
  GameObject* go = Box("Crate", {0, 5, 0}, {1, 1, 1});
  Rigidbody* rb = Body(go);
  Seconds(0.2f);
  EXPECT_EQ(World().staticColliderCount(), 0);
  Object::Destroy(rb);
  Frames(1);
  EXPECT_EQ(go->GetComponent<Rigidbody>(), nullptr);
  const float y = go->transform()->position().y;
  Seconds(0.5f);
  EXPECT_EQ(World().bodyCount(), 0);
  EXPECT_EQ(World().staticColliderCount(), 1);
  EXPECT_EQ(go->transform()->position().y, y);
  // The static box now catches a falling ball.
  GameObject* ball = Ball("Ball", {0, 7, 0}, 0.25f);
  Body(ball);
  Seconds(2);
  EXPECT_NEAR(ball->transform()->position().y, y + 0.75f, 0.03f);
}

TEST_F(PhysicsLifecycleTest, DestroyingAFigureWithJointsMidFlightIsClean) {
  GameObject* root = GameObject::Create("Figure");
  GameObject* previous = nullptr;
  for (int i = 0; i < 5; ++i) {
    GameObject* part = Ball("Part", {static_cast<float>(i), 5, 0}, 0.3f);
    part->transform()->SetParent(root->transform());
    Rigidbody* rb = Body(part);
    if (previous) {
      auto* j = part->AddComponent<ConfigurableJoint>();
      j->connectedBody = previous->GetComponent<Rigidbody>();
      j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    }
    (void)rb;
    previous = part;
  }
  Seconds(0.3f);
  EXPECT_EQ(World().activeJointCount(), 4);
  Object::Destroy(root);
  Seconds(0.2f);
  EXPECT_EQ(World().bodyCount(), 0);
  EXPECT_EQ(World().activeJointCount(), 0);
}

TEST_F(PhysicsLifecycleTest, ShutdownWithLiveBodiesAndAFreshWorldAfterwards) {
  Floor();
  Body(Ball("Ball", {0, 2, 0}, 0.5f));
  Seconds(0.2f);
  engine::Engine::Shutdown();
  EXPECT_EQ(PhysicsWorld::Current(), nullptr);
  engine::Engine::Init({});
  engine::SceneManager::CreateScene("Again");
  ASSERT_NE(PhysicsWorld::Current(), nullptr);
  EXPECT_EQ(World().bodyCount(), 0);
  EXPECT_EQ(World().gravity(), (Vector3{0, -9.81f, 0}));
}

}  // namespace
}  // namespace physics_test
