#include <cmath>
#include <string>
#include <vector>

#include "PhysicsSupport.h"

namespace physics_test {
namespace {

class ContinuousCollisionTest : public PhysicsTest {};

enum class Target { ThinWall, SmallStaticBall, SmallBalloon };

struct Shot {
  Target target;
  float speed;
  CollisionDetectionMode mode;
  bool expectHit;
};

std::string Name(const Shot& s) {
  const char* t = s.target == Target::ThinWall          ? "thin wall"
                  : s.target == Target::SmallStaticBall ? "small ball"
                                                        : "balloon";
  return std::string(t) + " at " + std::to_string(static_cast<int>(s.speed)) +
         (s.mode == CollisionDetectionMode::Discrete ? " discrete" : " continuous");
}

// A small bullet (radius 0.05) fired along +z at a target 6 units away; it must stop on the near side or
// bounce back, never come out behind.
TEST_F(ContinuousCollisionTest, FastBulletsNeverPassThroughSmallColliders) {
  const Shot shots[] = {
      {Target::ThinWall, 20, CollisionDetectionMode::Continuous, true},
      {Target::ThinWall, 40, CollisionDetectionMode::Continuous, true},
      {Target::ThinWall, 120, CollisionDetectionMode::Continuous, true},
      {Target::ThinWall, 300, CollisionDetectionMode::Continuous, true},
      {Target::SmallStaticBall, 40, CollisionDetectionMode::Continuous, true},
      {Target::SmallStaticBall, 150, CollisionDetectionMode::Continuous, true},
      {Target::SmallBalloon, 40, CollisionDetectionMode::Continuous, true},
      {Target::SmallBalloon, 100, CollisionDetectionMode::Continuous, true},
      {Target::SmallBalloon, 40, CollisionDetectionMode::ContinuousDynamic, true},
      // Without the sweep the same shot steps straight over the wall: what the sweep is for.
      {Target::ThinWall, 120, CollisionDetectionMode::Discrete, false},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(Name(s));
    GameObject* target = nullptr;
    switch (s.target) {
      case Target::ThinWall: target = Box("Wall", {0, 0, 6}, {2, 2, 0.02f}); break;
      case Target::SmallStaticBall: target = Ball("Pin", {0, 0, 6}, 0.1f); break;
      case Target::SmallBalloon:
        target = Ball("Balloon", {0, 0, 6}, 0.15f);
        FloatingBody(target)->mass = 0.05f;
        break;
    }
    auto* log = target->AddComponent<ContactLog>();
    GameObject* bullet = Ball("Bullet", {0, 0, 0}, 0.05f);
    Rigidbody* rb = FloatingBody(bullet);
    rb->mass = 0.1f;
    rb->collisionDetectionMode = s.mode;
    rb->SetVelocity({0, 0, s.speed});
    Seconds(0.5f);
    const bool hit = !log->collisions.empty();
    EXPECT_EQ(hit, s.expectHit);
    if (s.expectHit) {
      EXPECT_LT(bullet->transform()->position().z, target->transform()->position().z);
    }
    Object::Destroy(target);
    Object::Destroy(bullet);
    Frames(1);
  }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A shotgun blast: several fast bodies leave one point together in a fan; none may hold another back.
TEST_F(ContinuousCollisionTest, BodiesLeavingOnePointTogetherFlyFree) {
  std::vector<Rigidbody*> pellets;
  for (int i = 0; i < 6; ++i) {
    GameObject* go = Ball("Bullet", {0, 1, 0}, 0.05f);
    Rigidbody* rb = FloatingBody(go);
    rb->mass = 0.1f;
    rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
    const float a = (static_cast<float>(i) - 2.5f) * 3.0f * kDeg2Rad;
    rb->SetVelocity(Vector3{std::sin(a), 0, std::cos(a)} * 40.0f);
    pellets.push_back(rb);
  }
  Seconds(0.5f);
  for (Rigidbody* rb : pellets) EXPECT_GT(rb->position().z, 15.0f);
}

}  // namespace
}  // namespace physics_test
