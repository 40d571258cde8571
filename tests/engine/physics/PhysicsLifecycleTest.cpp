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
