// The player's bullets: reuse, life time, the hidden first 0.2 s, the kick, and the shape of the
// bullet template that other parts of the game rely on.
#include <cmath>
#include <string>
#include <vector>

#include "BulletFixture.h"
#include "engine/physics/Collider.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

namespace combat_test {
namespace {

class BulletTest : public CombatTest {};

TEST_F(BulletTest, ReuseTakesTheFirstIdleBulletAndTheListOnlyGrows) {
  // Three shots while the earlier ones still fly: one new bullet each, in creation order.
  Bullet* a = Shoot({0, 0, 100});
  Frames(1);
  Bullet* b = Shoot({0, 10, 100});
  Frames(1);
  Bullet* c = Shoot({0, -10, 100});
  ASSERT_TRUE(a && b && c);
  ASSERT_EQ(bullets->bullets().size(), 3u);
  EXPECT_EQ(bullets->bullets()[0].Get(), a);
  EXPECT_EQ(bullets->bullets()[1].Get(), b);
  EXPECT_EQ(bullets->bullets()[2].Get(), c);

  // Every bullet that hits nothing retires after its life; the list stays.
  Seconds(2.6f);
  EXPECT_TRUE(Flying().empty());
  EXPECT_EQ(bullets->bullets().size(), 3u);

  // The next shots take idle bullets from the front before any new one is made.
  EXPECT_EQ(Shoot({0, 0, 100}), a);
  EXPECT_EQ(Shoot({0, 0, 100}), b);
  Frames(1);
  EXPECT_EQ(Shoot({0, 0, 100}), c);
  Bullet* d = Shoot({0, 0, 100});
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(bullets->bullets().size(), 4u);
  EXPECT_EQ(bullets->bullets()[3].Get(), d);

  // With the first and third idle again, the first is the one taken.
  a->Disable();
  c->Disable();
  EXPECT_EQ(Shoot({0, 0, 100}), a);

  Seconds(3.0f);
  EXPECT_EQ(bullets->bullets().size(), 4u);
  for (auto& bullet : bullets->bullets()) {
    EXPECT_EQ(bullet->transform()->parent(), bullets->transform());
    EXPECT_TRUE(bullet->gameObject()->activeSelf());
  }
}

TEST_F(BulletTest, FiringFasterThanBulletsRetireGrowsTheListByOnePerShot) {
  for (int shot = 1; shot <= 12; ++shot) {
    Shoot({0, 0, 100});
    EXPECT_EQ(bullets->bullets().size(), static_cast<size_t>(shot));
    Frames(4);  // automatic fire: well within a bullet's life
  }
  Seconds(3.0f);
  EXPECT_EQ(bullets->bullets().size(), 12u);
  // A second burst of the same length makes none.
  for (int shot = 0; shot < 12; ++shot) {
    Shoot({0, 0, 100});
    Frames(4);
  }
  EXPECT_EQ(bullets->bullets().size(), 12u);
}

TEST_F(BulletTest, ABulletThatHitsNothingRetiresAfterTwoAndAHalfSeconds) {
  Bullet* b = Shoot({0, 0, 100});
  ASSERT_TRUE(b);
  EXPECT_FLOAT_EQ(b->lifeTime(), BulletManager::kBulletLifeTime);
  EXPECT_TRUE(b->isExplosion());
  Seconds(2.45f);
  EXPECT_FALSE(b->CanUse());
  EXPECT_TRUE(b->_collider->enabled());
  EXPECT_GT(b->_rigidbody->velocity().Magnitude(), 1.0f);

  Seconds(0.1f);
  EXPECT_TRUE(b->CanUse());
  EXPECT_FALSE(b->_collider->enabled());
  EXPECT_EQ(b->_rigidbody->velocity(), Vector3::Zero());
  EXPECT_EQ(b->_rigidbody->angularVelocity(), Vector3::Zero());
  EXPECT_FALSE(b->_bulletMesh->gameObject()->activeSelf());
  // Still active, so hit routines started on it finish; it stays where it retired.
  EXPECT_TRUE(b->gameObject()->activeInHierarchy());
  const Vector3 restingAt = b->transform()->position();
  Frames(10);
  EXPECT_EQ(b->transform()->position(), restingAt);
}

TEST_F(BulletTest, AFreshShotShowsNoMeshForItsFirstFifthOfASecond) {
  struct Case {
    const char* what;
    bool retireDuringDelay;  // the previous flight of this bullet ended inside its 0.2 s
  };
  GameObject* wall = nullptr;
  for (const Case& c :
       {Case{"new bullet", false}, Case{"reused bullet", false}, Case{"reused after an early hit", true}}) {
    SCOPED_TRACE(c.what);
    if (c.retireDuringDelay) {
      // A box 1.5 units ahead: hit and retired about 0.04 s after the shot, mesh still hidden.
      wall = MakeBox("Crate", "Untagged", {0, 0, 1.5f}, {2, 2, 0.2f});
      Bullet* early = Shoot({0, 0, 100});
      ASSERT_TRUE(Engine::RunUntil([&] { return early->CanUse(); }, 10));
      EXPECT_FALSE(early->meshDelayRunning());
      Object::Destroy(wall);
      Frames(1);
    }
    Bullet* b = Shoot({0, 0, 100});
    ASSERT_TRUE(b);
    MeshRenderer* mesh = b->_bulletMesh.Get();
    EXPECT_TRUE(mesh->gameObject()->activeSelf());
    EXPECT_FALSE(mesh->isVisible());
    EXPECT_TRUE(b->meshDelayRunning());
    Frames(6);  // 0.1 s
    EXPECT_FALSE(mesh->isVisible());
    // Only the trail shows meanwhile, in the bullet's own colours.
    EXPECT_GT(b->_trailRenderer->positionCount(), 1);
    EXPECT_EQ(b->_trailRenderer->colorGradient, b->colorTrail);
    Frames(9);  // 0.25 s
    EXPECT_TRUE(mesh->isVisible());
    EXPECT_FALSE(b->meshDelayRunning());
    Seconds(2.5f);
    ASSERT_TRUE(b->CanUse());
    EXPECT_FALSE(mesh->isVisible());
  }
}

TEST_F(BulletTest, TheKickIsTheTargetPointScaledByBulletSpeedOverAHundred) {
  // The muzzle is off the camera ray on purpose: the kick follows the target point's own
  // coordinates, not the direction from the muzzle.
  muzzle->SetPosition({0.3f, -1.2f, 0.5f});
  struct Case {
    Vector3 target;
    float bulletSpeed;
  };
  for (const Case& c : {Case{{0, 0, 100}, 40}, Case{{30, -20, 100}, 40}, Case{{-50, 42, 85}, 40}, Case{{0, 0, 100}, 80},
                        Case{{12, 7, 100}, 15}}) {
    SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y << "," << c.target.z << " speed "
                                    << c.bulletSpeed);
    for (auto& b : bullets->bullets()) b->bulletSpeed = c.bulletSpeed;
    Bullet* probe = bullets->GetBullet();
    probe->bulletSpeed = c.bulletSpeed;  // a bullet made just now takes the template's value
    probe->SetCanUse(true);
    Bullet* b = Shoot(c.target);
    ASSERT_EQ(b, probe);
    EXPECT_EQ(b->lookAtPos, c.target);
    EXPECT_EQ(b->transform()->position(), muzzle->position());
    const Vector3 expected = c.target * (c.bulletSpeed / 100.0f) / b->_rigidbody->mass;
    Frames(1);
    const Vector3 v = b->_rigidbody->velocity();
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    EXPECT_NEAR(v.z, expected.z, 1e-3f);
    // Turned to look at the target from the muzzle.
    const Vector3 look = (c.target - muzzle->position()).Normalized();
    EXPECT_GT(Vector3::Dot(b->transform()->forward(), look), 0.9999f);
    b->Disable();
  }
}

TEST_F(BulletTest, TheTemplateFollowsTheBulletConventions) {
  Bullet* b = Shoot({0, 0, 100});
  ASSERT_TRUE(b);
  GameObject* go = b->gameObject();
  // Boxes and rockets recognise bullets by name and tag.
  EXPECT_EQ(go->name().rfind("Bullet", 0), 0u);
  EXPECT_EQ(go->tag(), "Bullet");
  ASSERT_TRUE(b->_rigidbody);
  EXPECT_EQ(b->_rigidbody->gameObject(), go);
  EXPECT_NE(b->_rigidbody->collisionDetectionMode, CollisionDetectionMode::Discrete);
  EXPECT_FALSE(b->_rigidbody->useGravity);
  ASSERT_TRUE(b->_collider);
  EXPECT_FALSE(b->_collider->isTrigger);
  EXPECT_NE(dynamic_cast<SphereCollider*>(b->_collider.Get()), nullptr);
  EXPECT_EQ(b->_collider->attachedRigidbody(), b->_rigidbody.Get());
  ASSERT_TRUE(b->_trailRenderer);
  ASSERT_TRUE(b->_bulletMesh);
  EXPECT_NE(b->_bulletMesh->gameObject(), go);
  EXPECT_TRUE(b->colorBullet);
  EXPECT_FLOAT_EQ(b->bulletSpeed, 40.0f);
  // The rocket look stays hidden for every shot of this game.
  ASSERT_TRUE(b->rocketLook);
  EXPECT_FALSE(b->rocketLook->activeSelf());
}

TEST_F(BulletTest, ARocketShotShowsTheRocketLookAndRetiringHidesIt) {
  Bullet* b = bullets->GetBullet();
  b->SetCanUse(true);  // a bullet made outside a shot: let the next shot take it
  bullets->Shoot({0, 0, 100}, muzzle, true, true, GunName::LAUNCHER1);
  EXPECT_TRUE(b->rocketLook->activeSelf());
  EXPECT_FALSE(b->_bulletMesh->gameObject()->activeSelf());
  b->Disable();
  EXPECT_FALSE(b->rocketLook->activeSelf());
  bullets->Shoot({0, 0, 100}, muzzle, true, false, GunName::LAUNCHER1);
  EXPECT_FALSE(b->rocketLook->activeSelf());
  EXPECT_TRUE(b->_bulletMesh->gameObject()->activeSelf());
}

TEST_F(BulletTest, ShotgunPelletsLeavingTheMuzzleTogetherAllFly) {
  // One shot and ten pellets in the same frame, fanned out like a spread.
  std::vector<Bullet*> pellets;
  for (int i = 0; i < 11; ++i) {
    const float dx = static_cast<float>(i - 5) * 1.5f;
    const float dy = static_cast<float>((i * 7) % 5 - 2) * 1.5f;
    pellets.push_back(Shoot({dx, dy, 100}));
  }
  Seconds(1.0f);
  for (Bullet* p : pellets) {
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->CanUse());
    EXPECT_GT(p->transform()->position().z, 30.0f);
  }
}

}  // namespace
}  // namespace combat_test
