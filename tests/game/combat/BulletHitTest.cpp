// What bullets do on contact: balloons pop 0.1 s after the hit (once, however many bullets hit),
// scenery is ignored, anything else only retires the bullet, a boss level hands every contact to the
// boss fight, and a fast bullet cannot pass through a small balloon.
#include <cmath>
#include <string>
#include <vector>

#include "BulletFixture.h"

using namespace engine;

namespace combat_test {
namespace {

class BulletHitTest : public CombatTest {
 protected:
  // Frames until `b` retires (at most `limit`), or -1.
  static int FramesUntilRetired(Bullet* b, int limit = 120) {
    for (int i = 0; i <= limit; ++i) {
      if (b->CanUse()) return i;
      Frames(1);
    }
    return -1;
  }
  int PopEffectsShown() const {
    int n = 0;
    for (auto& fx : effects->balloonFxes())
      if (!fx->CanUse()) ++n;
    return n;
  }
};

TEST_F(BulletHitTest, ABalloonPopsATenthOfASecondAfterTheHitAndTheBusHearsOfIt) {
  Balloon* balloon = MakeBalloon({0, 0, 4});
  Bullet* b = Shoot({0, 0, 100});
  ASSERT_GE(FramesUntilRetired(b), 0);
  // Hit: the bullet is done, the balloon not yet.
  EXPECT_FALSE(balloon->isExploded);
  Frames(4);  // ~0.067 s after the contact
  EXPECT_FALSE(balloon->isExploded);
  EXPECT_TRUE(explodes.events.empty());
  Frames(4);  // ~0.133 s
  EXPECT_TRUE(balloon->isExploded);
  ASSERT_EQ(explodes.events.size(), 1u);
  EXPECT_EQ(explodes.events[0].first, balloon->gameObject()->GetInstanceID());
  EXPECT_EQ(explodes.events[0].second, BalloonBodyPart::Body);
  // The pop shows one burst in the balloon's colour.
  EXPECT_EQ(PopEffectsShown(), 1);
  EXPECT_EQ(effects->balloonFxes()[0]->Hit->startColor, Color(0.9f, 0.2f, 0.3f, 1));
}

TEST_F(BulletHitTest, TwoBulletsOnOneBalloonWithinATenthOfASecondPopItOnce) {
  struct Case {
    const char* what;
    int framesApart;
  };
  for (const Case& c : {Case{"same step", 0}, Case{"0.05 s apart", 3}}) {
    SCOPED_TRACE(c.what);
    explodes.events.clear();
    Balloon* balloon = MakeBalloon({0, 0, 4}, 0.15f, /*kinematic=*/true);
    // Two muzzles side by side, both shots parallel along +z into the balloon.
    Transform* left = GameObject::Create("MuzzleL")->transform();
    Transform* right = GameObject::Create("MuzzleR")->transform();
    left->SetPosition({-0.08f, 0, 0});
    right->SetPosition({0.08f, 0, 0});
    bullets->Shoot({0, 0, 100}, left, true, false, GunName::SMG1);
    Frames(c.framesApart);
    bullets->Shoot({0, 0, 100}, right, true, false, GunName::SMG1);
    Seconds(0.5f);
    ASSERT_TRUE(Flying().empty()) << "both bullets hit";
    EXPECT_TRUE(balloon->isExploded);
    // One pop: one burst. The bus hears of each hit; the enemy drops a removed balloon's repeat.
    EXPECT_EQ(PopEffectsShown(), 1);
    ASSERT_EQ(explodes.events.size(), 2u);
    EXPECT_EQ(explodes.events[0], explodes.events[1]);
    Seconds(1.0f);  // the burst retires
    Object::Destroy(balloon->gameObject());
    Frames(1);
  }
}

TEST_F(BulletHitTest, ScenerySurvivesTheBulletWhichCanStillHitAnEnemyAfterwards) {
  GameObject* stage = MakeBox("Rock", "StageBase", {0, 0, 3}, {2, 2, 0.2f});
  auto* contacts = stage->AddComponent<ContactLog>();
  Balloon* balloon = MakeBalloon({3, 0, 1});
  Bullet* b = Shoot({0, 0, 100});
  ASSERT_TRUE(Engine::RunUntil([&] { return !contacts->others.empty(); }, 60));
  Frames(1);
  EXPECT_FALSE(b->CanUse());
  EXPECT_TRUE(b->_collider->enabled());
  // Off the rock toward the balloon.
  const Vector3 toBalloon = (balloon->transform()->position() - b->transform()->position()).Normalized();
  b->_rigidbody->SetVelocity(toBalloon * 40.0f);
  ASSERT_GE(FramesUntilRetired(b, 30), 0);
  Seconds(0.2f);
  EXPECT_TRUE(balloon->isExploded);
  EXPECT_EQ(explodes.events.size(), 1u);
}

TEST_F(BulletHitTest, AnythingElseOnlyRetiresTheBullet) {
  struct Case {
    const char* what;
    const char* tag;
  };
  for (const Case& c : {Case{"enemy part without a balloon", "EnemyPart"}, Case{"box", "Untagged"}}) {
    SCOPED_TRACE(c.what);
    GameObject* part = GameObject::Create("Arm");
    part->SetTag(c.tag);
    part->transform()->SetPosition({0, 0, 4});
    auto* body = part->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->mass = 2.0f;
    part->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    Bullet* b = Shoot({0, 0, 100});
    ASSERT_GE(FramesUntilRetired(b), 0);
    Seconds(0.3f);
    // Its physical push is all the hit does.
    EXPECT_GT(body->velocity().z, 0.5f);
    EXPECT_TRUE(explodes.events.empty());
    EXPECT_EQ(PopEffectsShown(), 0);
    Object::Destroy(part);
    Frames(1);
  }
}

// The boss fight's side of the hand-off, as the boss subsystem installs it.
std::vector<std::string> g_bossContacts;
Coroutine RecordBossHit(Bullet& bullet, Collision contact) {
  g_bossContacts.push_back(contact.gameObject->name() + (bullet.CanUse() ? " (idle)" : ""));
  co_return;
}

TEST_F(BulletHitTest, InABossLevelEveryContactButSceneryGoesToTheBossHitRoutine) {
  g_bossContacts.clear();
  Bullet::SetBossHitRoutine(&RecordBossHit);
  Manager::is_boss_mode = true;
  Balloon* balloon = MakeBalloon({0, 0, 4});
  balloon->gameObject()->SetName("StandAloneBalloon");
  MakeBox("Crate", "Untagged", {4, 0, 4}, {1, 1, 1});
  MakeBox("Rock", "StageBase", {-4, 0, 4}, {1, 1, 1});
  // A frame apart, so that no bullet knocks another off its line at the muzzle.
  Bullet* hitsBalloon = Shoot({0, 0, 100});
  Frames(1);
  Bullet* hitsCrate = Shoot({100, 0, 100});
  Frames(1);
  Bullet* hitsRock = Shoot({-100, 0, 100});
  Seconds(0.4f);
  EXPECT_TRUE(hitsBalloon->CanUse());
  EXPECT_TRUE(hitsCrate->CanUse());
  EXPECT_FALSE(hitsRock->CanUse());
  // The routine runs before the bullet retires; the enemy balloon routine never runs.
  EXPECT_EQ(g_bossContacts, (std::vector<std::string>{"StandAloneBalloon", "Crate"}));
  EXPECT_FALSE(balloon->isExploded);
  EXPECT_TRUE(explodes.events.empty());
}

TEST_F(BulletHitTest, ABossLevelWithoutTheBossFightOnlyRetiresBullets) {
  Manager::is_boss_mode = true;
  Balloon* balloon = MakeBalloon({0, 0, 4});
  Bullet* b = Shoot({0, 0, 100});
  ASSERT_GE(FramesUntilRetired(b), 0);
  Seconds(0.2f);
  EXPECT_FALSE(balloon->isExploded);
  EXPECT_TRUE(explodes.events.empty());
}

TEST_F(BulletHitTest, AFastBulletHitsASmallBalloonFromEveryAngle) {
  // 40 units/s moves a bullet 0.8 units per physics step, four times the balloon's diameter.
  struct Case {
    float yaw;    // degrees right of straight ahead
    float pitch;  // degrees up
    float distance;
  };
  const Case cases[] = {{0, 0, 3.3f},    {0, 0, 16.1f},   {-40, 5, 7.7f},   {35, -20, 11.9f},
                        {60, 25, 5.45f}, {-15, 40, 9.1f}, {10, -35, 21.7f}, {-55, -10, 13.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " at " << c.distance);
    explodes.events.clear();
    const Quaternion aim = Quaternion::Euler(-c.pitch, c.yaw, 0);
    const Vector3 dir = aim * Vector3::Forward();
    Balloon* balloon = MakeBalloon(dir * c.distance, 0.1f);
    Bullet* b = Shoot(dir * 100.0f);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->_rigidbody->velocity().Magnitude(), 40.0f, 0.01f);
    ASSERT_GE(FramesUntilRetired(b, 90), 0) << "the bullet passed through";
    // Stopped on the near side of the balloon.
    EXPECT_LT(Vector3::Dot(b->transform()->position(), dir), c.distance);
    Seconds(0.2f);
    EXPECT_TRUE(balloon->isExploded);
    EXPECT_EQ(explodes.events.size(), 1u);
    Object::Destroy(balloon->gameObject());
    Frames(1);
  }
}

}  // namespace
}  // namespace combat_test
