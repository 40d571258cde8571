#include "game/combat/Boss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BossSupport.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Balloon.h"
#include "game/combat/Bullet.h"
#include "game/combat/BulletManager.h"
#include "game/combat/CameraManager.h"
#include "game/combat/HealthBar.h"
#include "game/combat/LevelBoss.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventManager.h"
#include "game/gameflow/LevelMapFixture.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"
#include "support/EngineFixture.h"

using namespace engine;
using boss_test::RocketsOut;

namespace {

// The real main scene at the first boss level, with the boss from the boss list, and a bullet to
// hand contacts to the boss hit routine as a real contact would.
class BossTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserData::SetCurrentLevel(5);
    SceneManager::LoadScene("Drumlin");
    Frames(2);  // the boss comes one frame after the map
    boss = GameObject::FindObjectOfType<Boss>();
    ASSERT_TRUE(boss);
    auto bulletTemplate = Resources::Load<Template>("Bullet");
    ASSERT_TRUE(bulletTemplate);
    bullet = Instantiate(*bulletTemplate)->GetComponent<Bullet>();
    ASSERT_TRUE(bullet);
    EventManager::Instance()->BossOnHit.Add(this, &BossTest::OnBossHit);
  }
  void TearDown() override {
    if (EventManager* events = EventManager::Instance().Get()) events->BossOnHit.Remove(this, &BossTest::OnBossHit);
    EngineTest::TearDown();
  }
  void OnBossHit() { ++hits; }

  Transform* Part(const std::string& path) const {
    Transform* t = boss->_bossRoot->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t;
  }
  void Shoot(Transform* part) {
    Collider* c = part->gameObject()->GetComponent<Collider>();
    ASSERT_TRUE(c);
    Collision contact;
    contact.collider = c;
    contact.gameObject = c->gameObject();
    bullet->StartCoroutine(bullet->BossBallOnHit(contact));
  }
  std::vector<Transform*> AllParts() const {
    std::vector<Transform*> out;
    for (Collider* c : boss->_bossRoot->GetComponentsInChildren<Collider>())
      if (Boss::IsBossPart(c->gameObject()->name())) out.push_back(c->transform());
    return out;
  }
  HealthBar& Bar() const { return *boss->_HealthBar.Get(); }

  Boss* boss = nullptr;
  Bullet* bullet = nullptr;
  int hits = 0;
};

TEST_F(BossTest, LevelFiveBuildsTheListedBossWithOneHealthPointPerPart) {
  EXPECT_TRUE(Manager::is_boss_mode);
  // Under the boss map's first position, counted from its parts, shown full on its own bar.
  EXPECT_EQ(boss->transform()->parent()->gameObject()->name(), "EnemyPos0");
  EXPECT_EQ(static_cast<int>(AllParts().size()), 50);
  EXPECT_EQ(boss->health_level, 50);
  EXPECT_EQ(boss->max_health_level, 50);
  EXPECT_EQ(Bar().value(), 50);
  EXPECT_EQ(Bar().maxValue(), 50);
  EXPECT_FALSE(boss->isLowHealth);
  EXPECT_FALSE(boss->bossDie);
  EXPECT_EQ(GameObject::FindObjectOfType<CameraManager>()->spine_boss.Get(), boss->_spine.Get());
}

TEST_F(BossTest, AStandAlonePartCostsOnePointOnceAndShootingTheFigureDoesNothing) {
  Transform* part = Part("StandAloneBalloon_00");
  MeshRenderer* mesh = part->gameObject()->GetComponent<MeshRenderer>();
  Shoot(part);
  Frames(3);
  EXPECT_EQ(boss->health_level, 49);
  EXPECT_EQ(Bar().value(), 49);
  EXPECT_EQ(hits, 1);
  EXPECT_FALSE(mesh->enabled());
  EXPECT_FALSE(part->gameObject()->GetComponent<Collider>()->enabled());
  EXPECT_TRUE(part->gameObject()->GetComponent<Balloon>()->isExploded);
  // A second contact with the popped part: nothing left to pop.
  Shoot(part);
  Frames(3);
  EXPECT_EQ(boss->health_level, 49);
  EXPECT_EQ(hits, 1);
  // A contact with anything that is not a boss part ends at once.
  Collision floor;
  floor.collider = GameObject::Find("Floor")->GetComponent<Collider>();
  floor.gameObject = floor.collider->gameObject();
  bullet->StartCoroutine(bullet->BossBallOnHit(floor));
  Frames(3);
  EXPECT_EQ(boss->health_level, 49);
  EXPECT_EQ(hits, 1);
}

TEST_F(BossTest, ARingPopsEverythingUnderItAndHidesItsDecorations) {
  Transform* ring = Part("head_BalloonRing");
  Shoot(ring);
  Frames(30);
  // Six balloons and the ring itself.
  EXPECT_EQ(boss->health_level, 43);
  EXPECT_EQ(hits, 7);
  EXPECT_EQ(Bar().value(), 43);
  EXPECT_FALSE(Part("head_BalloonRing/dau_boss_Crown")->gameObject()->activeSelf());
  EXPECT_FALSE(Part("head_BalloonRing/dau_boss_Mask")->gameObject()->activeSelf());
  for (Transform* t : ring->children())
    if (auto* c = t->gameObject()->GetComponent<Collider>()) {
      EXPECT_FALSE(c->enabled()) << t->gameObject()->name();
    }
  // The rest of the figure is untouched.
  EXPECT_TRUE(Part("StandAloneBalloon_00")->gameObject()->GetComponent<Collider>()->enabled());
}

TEST_F(BossTest, PartsBringHealthDownToTwentyAndNoFurther) {
  for (Transform* t : AllParts())
    if (t->gameObject()->name() != "pelvis_BalloonRing") {
      Shoot(t);
      Frames(2);
    }
  Frames(60);
  EXPECT_EQ(boss->health_level, Boss::kHealthFloor);
  EXPECT_EQ(Bar().value(), Boss::kHealthFloor);
  // Every part popped raised a hit, also those that no longer cost health.
  EXPECT_EQ(hits, 49);
  EXPECT_TRUE(boss->isLowHealth);
  EXPECT_FALSE(boss->bossDie);
  EXPECT_EQ(UserData::CurrentLevel(), 5);
}

TEST_F(BossTest, ThePelvisRingKillsTheBossAndTheNextLevelLoads) {
  LogCapture log;
  Shoot(Part("pelvis_BalloonRing"));
  Frames(1);
  EXPECT_TRUE(log.Contains("boss die 1"));
  EXPECT_FALSE(Bar().gameObject()->activeSelf());
  Frames(20);
  EXPECT_EQ(boss->health_level, 0);
  EXPECT_TRUE(boss->bossDie);
  // The figure goes a second after the fatal hit; then the controller's win.
  Frames(60);
  EXPECT_FALSE(boss->_bossRoot->activeSelf());
  EXPECT_TRUE(log.Contains("Show Inter at Level_Complete"));
  // Every balloon left on the figure popped.
  for (Balloon* b : boss->_bossRoot->GetComponentsInChildren<Balloon>(true)) {
    EXPECT_TRUE(b->isExploded) << b->gameObject()->name();
  }
  Frames(360);  // the win, then the reward gun of level five on show
  EXPECT_EQ(UserData::CurrentLevel(), 6);
  EXPECT_EQ(Manager::level_number, 6);
  EXPECT_FALSE(Manager::is_boss_mode);
  EXPECT_FALSE(GameObject::FindObjectOfType<Boss>());
}

// The pool hands the bullet of a boss contact to the next shot at once (the contact retired it), while
// the hit routine still runs on it: a ring's passes take a few frames, the pelvis ring's cascade 2 s.
// The new shot must fly on when the routine ends.
TEST_F(BossTest, AHitRoutineLeavesTheNextShotOfItsBulletFlying) {
  BulletManager* pool = GameObject::FindObjectOfType<BulletManager>();
  ASSERT_TRUE(pool);
  const struct {
    const char* part;
    float routineSeconds;
  } cases[] = {{"head_BalloonRing", 0.5f}, {"pelvis_BalloonRing", 2.3f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Bullet* shot = pool->GetBullet();
    ASSERT_TRUE(shot);
    // Up and away from everything: nothing in the sky to touch.
    auto fire = [](Bullet* b) {
      b->transform()->SetPosition({0, 60, 0});
      b->Fire({0, 100, 40}, BulletManager::kBulletLifeTime, true, {}, false);
    };
    fire(shot);
    Collider* part = Part(c.part)->gameObject()->GetComponent<Collider>();
    Collision contact;
    contact.collider = part;
    contact.gameObject = part->gameObject();
    shot->OnCollisionEnter(contact);
    EXPECT_TRUE(shot->CanUse()) << "the contact retires the bullet";
    ASSERT_EQ(pool->GetBullet(), shot) << "the first idle bullet is the one that hit";
    fire(shot);
    Frames(static_cast<int>(c.routineSeconds * 60.0f));
    EXPECT_FALSE(shot->CanUse());
    EXPECT_TRUE(shot->GetComponent<Collider>()->enabled());
    EXPECT_GT(shot->GetComponent<Rigidbody>()->velocity().Magnitude(), 1.0f);
    shot->Disable();
  }
  EXPECT_TRUE(boss->bossDie) << "the pelvis ring was hit";
}

TEST_F(BossTest, LowHealthStartsBelowHalfNotAtHalf) {
  struct Case {
    int health;
    bool low;
  };
  for (const Case& c : {Case{26, false}, Case{25, false}, Case{24, true}}) {
    boss->health_level = c.health;
    EventManager::Instance()->onBossOnHit();
    EXPECT_EQ(boss->isLowHealth, c.low) << c.health;
    EXPECT_EQ(Bar().value(), c.health);
  }
}

TEST_F(BossTest, EachSmallBalloonCostsThreeAndTheBossDiesAtZero) {
  for (int i = 0; i < 16; ++i) EventDispatcher::Instance()->PostEvent(EventID::MiniBalloonExplode);
  EXPECT_EQ(boss->health_level, 2);
  EXPECT_EQ(Bar().value(), 2);
  EXPECT_FALSE(boss->bossDie);
  EventDispatcher::Instance()->PostEvent(EventID::MiniBalloonExplode);
  EXPECT_EQ(boss->health_level, 0);
  EXPECT_TRUE(boss->bossDie);
  Frames(62);
  EXPECT_FALSE(boss->_bossRoot->activeSelf());
  Frames(360);
  EXPECT_EQ(UserData::CurrentLevel(), 6);
}

TEST_F(BossTest, OneRocketEveryThreeSecondsSkippedWhilePausedAndBurstsAtLowHealth) {
  // The boss started two frames ago: the first rocket comes three seconds after that.
  Frames(170);
  EXPECT_EQ(RocketsOut(), 0);
  Frames(20);
  EXPECT_EQ(RocketsOut(), 1);
  // Paused: the pace holds but no rocket leaves, and the burst countdown stands still.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  boss->health_level = 24;
  EventManager::Instance()->onBossOnHit();
  ASSERT_TRUE(boss->isLowHealth);
  const int before = RocketsOut();
  Frames(200);
  EXPECT_EQ(RocketsOut(), before);
  EXPECT_EQ(boss->delayPerGroupRocket, 0.0f);
  // Unpaused at low health: a burst of one or two the next frames, then a countdown of 3 or 4 s.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  Frames(2);
  EXPECT_GE(boss->delayPerGroupRocket, 2.9f);
  EXPECT_LE(boss->delayPerGroupRocket, 4.0f);
  // The kill shot stops every rocket.
  Shoot(Part("pelvis_BalloonRing"));
  Frames(1);
  EXPECT_EQ(RocketsOut(), 0);
}

// A level boss controller at level 5, from a small figure listed as the only boss.
constexpr const char* kLevelBossTemplate = R"({"type": "Template", "root": {
  "name": "TestLevelBoss",
  "components": [
    {"type": "LevelBoss", "enemy_root": {"ref": "Figure"}, "_spine": {"ref": "Figure/Spine"},
     "_HealthBar": {"ref": "Bar"}, "_animator": {"ref": "."}, "StageColliders": [{"ref": "Stage"}],
     "rocketSourceList": [{"ref": "Source"}]},
    {"type": "Animator", "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Attack", "length": 1, "loop": true}],
     "defaultState": "Idle"}
  ],
  "children": [
    {"name": "Bar", "components": [{"type": "HealthBar", "fill": {"ref": "Bar/Fill"}, "fillColorSprites": ["", "", ""]}],
     "children": [{"name": "Fill", "components": [{"type": "Image"}]}]},
    {"name": "Stage", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
    {"name": "Source", "position": [0, 3, 0]},
    {"name": "Figure", "children": [
      {"name": "Spine", "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
      {"name": "StandAloneBalloon_a", "position": [1, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.4}]},
      {"name": "chest_BalloonRing", "position": [-1, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 0.2]}]},
      {"name": "Torso", "position": [0, -2, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}
    ]}
  ]}})";

class LevelBossTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    overlay = std::make_unique<levelmap_test::ContentOverlay>(
        std::initializer_list<std::pair<const std::string, std::string>>{
            {"_Data/BossList", R"({"type": "BossListSO", "bossList": ["_Data/TestLevelBoss"]})"},
            {"_Data/TestLevelBoss", kLevelBossTemplate}});
    UserData::SetCurrentLevel(5);
    SceneManager::LoadScene("Drumlin");
    Frames(3);
    boss = GameObject::FindObjectOfType<LevelBoss>();
    ASSERT_TRUE(boss);
  }
  void TearDown() override {
    overlay.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<levelmap_test::ContentOverlay> overlay;
  LevelBoss* boss = nullptr;
};

TEST_F(LevelBossTest, CountsItsPartsIntoTheSharedHealthAndTheHudBarFollows) {
  EXPECT_EQ(LevelBoss::health_level, 2);
  EXPECT_EQ(LevelBoss::max_health_level, 2);
  EXPECT_TRUE(boss->_animator->IsInState("Attack"));
  EXPECT_EQ(boss->_HealthBar->value(), 2);
  EXPECT_EQ(GameObject::FindObjectOfType<CameraManager>()->spine_boss.Get(), boss->_spine.Get());
  // One rocket at once and one from the routine's first wait of 0 s; then one every 1.2 s.
  EXPECT_EQ(RocketsOut(), 2);
  Frames(66);
  EXPECT_EQ(RocketsOut(), 2);
  Frames(8);
  EXPECT_EQ(RocketsOut(), 3);
  HealthBar* hud = Manager::Instance->_HealthBar.Get();
  EventManager::Instance()->onBossOnHit();
  EXPECT_EQ(hud->maxValue(), 2);
  EXPECT_EQ(hud->value(), 2);
  EXPECT_FALSE(boss->isLowHealth);
}

TEST_F(LevelBossTest, ReportsSwitchedOffStageCollidersEveryFrame) {
  LogCapture log;
  boss->StageColliders[0]->SetEnabled(false);
  Frames(3);
  EXPECT_EQ(log.Count("collider off"), 3);
}

TEST_F(LevelBossTest, NoSharedHealthLeftEndsTheLevelTwoSecondsLater) {
  LevelBoss::health_level = 0;
  EventManager::Instance()->onBossOnHit();
  EXPECT_TRUE(boss->bossDie);
  EXPECT_TRUE(boss->isLowHealth);
  Frames(115);
  EXPECT_TRUE(boss->enemy_root->activeSelf());
  Frames(10);
  EXPECT_FALSE(boss->enemy_root->activeSelf());
  Frames(360);
  EXPECT_EQ(UserData::CurrentLevel(), 6);
}

}  // namespace
