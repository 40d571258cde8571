#include "game/combat/Boss.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/combat/Balloon.h"
#include "game/combat/Bullet.h"
#include "game/combat/HealthBar.h"
#include "game/combat/LevelBoss.h"
#include "game/combat/MiniBalloon.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventManager.h"
#include "game/gameflow/CameraManager.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"
#include "game/gameflow/LevelMapFixture.h"
#include "support/EngineFixture.h"

using namespace engine;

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
  friend class LevelBossTest;
 public:
  static int RocketsOut() {
    RocketManager* rockets = GameObject::Find("RocketManager")->GetComponent<RocketManager>();
    int n = 0;
    for (const auto& r : rockets->rocketListIngame()) n += r && !r->canUse;
    return n;
  }
 protected:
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
    {"name": "Bar", "components": [{"type": "HealthBar", "fillColorSprites": ["", "", ""]}]},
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
    overlay = std::make_unique<levelmap_test::ContentOverlay>(std::initializer_list<std::pair<const std::string, std::string>>{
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
  EXPECT_EQ(BossTest::RocketsOut(), 2);
  Frames(66);
  EXPECT_EQ(BossTest::RocketsOut(), 2);
  Frames(8);
  EXPECT_EQ(BossTest::RocketsOut(), 3);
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

// ------------------------------------------------------------------------------------------------
// The new boss: a figure of small balloons, built here and listed as the only boss.

namespace newboss {

using Json = nlohmann::json;

Json Small(const std::string& name, float x, float y, Json extra = Json::object()) {
  Json balloon = {{"type", "MiniBalloon"}};
  balloon.update(extra);
  return {{"name", name},
          {"position", {x, y, 0}},
          {"components",
           {{{"type", "SphereCollider"}, {"radius", 0.2}},
            {{"type", "SkinnedMeshRenderer"}, {"shape", "Sphere"}, {"materials", {"Materials/Enemy/Balloon_Red"}}},
            balloon}}};
}

struct Figure {
  int plain = 0;         // small balloons without a role
  int group = 0;         // a heart's group; the heart is one more balloon
  bool mainHeart = false;
};

// Fillers first, then the heart with its group, then the main heart, so hierarchy order is known.
std::string BossTemplate(const Figure& f) {
  Json figure = Json::array();
  figure.push_back({{"name", "Spine"},
                    {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}}}});
  for (int i = 0; i < f.plain; ++i)
    figure.push_back(Small(fmt::format("Ball_{:03}", i), static_cast<float>(i % 20) * 0.45f - 4.0f,
                           static_cast<float>(i / 20) * 0.45f));
  if (f.group > 0) {
    figure.push_back(Small("Heart", 0, -1, {{"heartBalloon", true}, {"partParent", {{"ref", "Figure/HeartGroup"}}}}));
    Json cluster = Json::array();
    for (int i = 0; i < f.group; ++i) cluster.push_back(Small(fmt::format("G{}", i), static_cast<float>(i) * 0.45f, -2));
    figure.push_back({{"name", "HeartGroup"}, {"children", {{{"name", "Cluster"}, {"children", cluster}}}}});
  }
  if (f.mainHeart) figure.push_back(Small("MainHeart", 0, -3, {{"mainHeartBalloon", true}}));
  Json root = {
      {"name", "TestNewBoss"},
      {"components",
       {{{"type", "Boss"},
         {"NewBoss", true},
         {"_bossRoot", {{"ref", "Figure"}}},
         {"_spine", {{"ref", "Figure/Spine"}}},
         {"_HealthBar", {{"ref", "Bar"}}},
         {"rocketSourceList", {{{"ref", "Source"}}}}}}},
      {"children",
       {{{"name", "Bar"}, {"components", {{{"type", "Canvas"}}, {{"type", "HealthBar"}, {"fillColorSprites", {"", "", ""}}}}}},
        {{"name", "Source"}, {"position", {0, 3, 0}}},
        {{"name", "Figure"}, {"position", {0, 4, 8}}, {"children", figure}}}}};
  return Json{{"type", "Template"}, {"root", root}}.dump();
}

}  // namespace newboss

// The real main scene at level 5 with a new boss; every small-balloon pop is recorded with its frame.
class NewBossTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    overlay.reset();
    EngineTest::TearDown();
  }
  // (Re)starts the fight with a fresh scene and figure, in a clean process.
  void Fight(const newboss::Figure& figure) {
    if (fought) {
      overlay.reset();
      EngineTest::TearDown();
      EngineTest::SetUp();
    }
    fought = true;
    overlay = std::make_unique<levelmap_test::ContentOverlay>(std::initializer_list<std::pair<const std::string, std::string>>{
        {"_Data/BossList", R"({"type": "BossListSO", "bossList": ["_Data/TestNewBoss"]})"},
        {"_Data/TestNewBoss", newboss::BossTemplate(figure)}});
    pops.clear();
    destroyPosts = 0;
    UserData::SetCurrentLevel(5);
    SceneManager::LoadScene("Drumlin");
    Frames(2);
    boss = GameObject::FindObjectOfType<Boss>();
    ASSERT_TRUE(boss);
    ASSERT_TRUE(boss->NewBoss);
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::MiniBalloonExplode, this, &NewBossTest::OnPop);
    bus->RegisterListener(EventID::DestroyBoss, this, &NewBossTest::OnDestroyBoss);
    auto bulletTemplate = Resources::Load<Template>("Bullet");
    ASSERT_TRUE(bulletTemplate);
    bullet = Instantiate(*bulletTemplate)->GetComponent<Bullet>();
  }
  void OnPop(const EventParam&) { pops.push_back(Time::frameCount()); }
  void OnDestroyBoss(const EventParam&) { ++destroyPosts; }

  MiniBalloon* Small(const std::string& path) const {
    Transform* t = boss->_bossRoot->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t ? t->gameObject()->GetComponent<MiniBalloon>() : nullptr;
  }
  std::vector<MiniBalloon*> All() const { return boss->GetComponentsInChildren<MiniBalloon>(true); }
  int Left() const {
    int n = 0;
    for (MiniBalloon* b : All()) n += !b->isExploded;
    return n;
  }
  // A bullet's touch, as the physics step hands it to the balloon.
  void Shoot(MiniBalloon* balloon) {
    Collision contact;
    contact.collider = bullet->GetComponent<Collider>();
    contact.gameObject = bullet->gameObject();
    balloon->OnCollisionEnter(contact);
  }
  void PopPlain(int n) {
    for (int i = 0; i < n; ++i) Small(fmt::format("Ball_{:03}", i))->ExplodeAnim();
  }
  HealthBar& Bar() const { return *boss->_HealthBar.Get(); }

  std::unique_ptr<levelmap_test::ContentOverlay> overlay;
  Boss* boss = nullptr;
  Bullet* bullet = nullptr;
  std::vector<int64_t> pops;
  int destroyPosts = 0;
  bool fought = false;
};

TEST_F(NewBossTest, FortySmallBalloonsDieAfterFourteenPopsAndTheRestPopBeforeTheLevelEnds) {
  LogCapture log;
  Fight({40});
  EXPECT_TRUE(log.Contains("health_level: 40"));
  EXPECT_EQ(boss->health_level, 40);
  EXPECT_EQ(boss->max_health_level, 40);
  EXPECT_EQ(Bar().value(), 40);
  EXPECT_EQ(Bar().maxValue(), 40);
  // The boss shows its own bar; the HUD's stays hidden and hits leave it alone.
  HealthBar* hud = Manager::Instance->_HealthBar.Get();
  EXPECT_FALSE(hud->gameObject()->activeSelf());
  EventManager::Instance()->onBossOnHit();
  EXPECT_FALSE(hud->gameObject()->activeSelf());
  EXPECT_EQ(hud->maxValue(), 60);

  PopPlain(13);
  EXPECT_EQ(boss->health_level, 1);
  EXPECT_EQ(Bar().value(), 1);
  EXPECT_FALSE(boss->bossDie);
  pops.clear();
  const int64_t fatal = Time::frameCount();
  Small("Ball_013")->ExplodeAnim();
  EXPECT_EQ(boss->health_level, 0);
  EXPECT_TRUE(boss->bossDie);
  EXPECT_EQ(BossTest::RocketsOut(), 0);
  // The fatal pop, then the 26 left in hierarchy order, one a frame (0.01 s apart at 60 frames a second).
  ASSERT_TRUE(Engine::RunUntil([&] { return !boss->_bossRoot->activeSelf(); }, 200));
  const int64_t hidden = Time::frameCount();
  ASSERT_EQ(pops.size(), 27u);
  for (size_t i = 1; i < pops.size(); ++i) EXPECT_EQ(pops[i], fatal + static_cast<int64_t>(i) - 1) << i;
  EXPECT_EQ(Left(), 0);
  EXPECT_EQ(boss->health_level, 0);
  // A second after the last pop the figure goes and the level is won.
  EXPECT_NEAR(static_cast<double>(hidden - pops.back()), 61.0, 2.0);
  EXPECT_TRUE(log.Contains("Show Inter at Level_Complete"));
  Frames(360);
  EXPECT_EQ(UserData::CurrentLevel(), 6);
  EXPECT_FALSE(GameObject::FindObjectOfType<Boss>());
}

TEST_F(NewBossTest, AHeartPopsItsGroupAndEachPopCostsThree) {
  Fight({20, 5});
  ASSERT_EQ(boss->health_level, 26);
  Shoot(Small("Heart"));
  // The heart and the first of its group at once, then one a frame.
  EXPECT_EQ(boss->health_level, 20);
  for (int health : {17, 14, 11, 8}) {
    Frames(1);
    EXPECT_EQ(boss->health_level, health);
    EXPECT_EQ(Bar().value(), health);
  }
  Frames(5);
  EXPECT_EQ(boss->health_level, 8);
  EXPECT_EQ(pops.size(), 6u);
  EXPECT_EQ(Left(), 20);
  EXPECT_TRUE(boss->isLowHealth);
  EXPECT_FALSE(boss->bossDie);
  EXPECT_EQ(destroyPosts, 0);
}

TEST_F(NewBossTest, TheMainHeartPostsDestroyBossWhichTheBossIgnores) {
  Fight({10, 0, true});
  ASSERT_EQ(boss->health_level, 11);
  Shoot(Small("MainHeart"));
  EXPECT_EQ(destroyPosts, 1);
  EXPECT_EQ(pops.size(), 1u);
  // Only the pop's three points: the announcement itself does nothing to the boss.
  EventDispatcher::Instance()->PostEvent(EventID::DestroyBoss);
  Frames(120);
  EXPECT_EQ(boss->health_level, 8);
  EXPECT_FALSE(boss->bossDie);
  EXPECT_TRUE(boss->_bossRoot->activeSelf());
  EXPECT_EQ(Left(), 10);
}

TEST_F(NewBossTest, ALostFightComesBackWithAFreshBossAndTheHudBarStillHidden) {
  Fight({40});
  PopPlain(5);
  ASSERT_EQ(boss->health_level, 25);
  Manager::Instance->LoseAndResetLevel();
  Frames(150);
  Boss* again = GameObject::FindObjectOfType<Boss>();
  ASSERT_TRUE(again);
  EXPECT_NE(again, boss);
  EXPECT_EQ(again->health_level, 40);
  EXPECT_FALSE(again->isLowHealth);
  EXPECT_EQ(Manager::level_number, 5);
  EXPECT_FALSE(Manager::Instance->_HealthBar->gameObject()->activeSelf());
}

TEST_F(NewBossTest, TheClosingCascadePopsAtMostThreeHundredAndOne) {
  Fight({400});
  boss->health_level = 3;
  pops.clear();
  Small("Ball_000")->ExplodeAnim();
  ASSERT_TRUE(boss->bossDie);
  ASSERT_TRUE(Engine::RunUntil([&] { return !boss->_bossRoot->activeSelf(); }, 600));
  EXPECT_EQ(pops.size(), 302u);
  EXPECT_EQ(Left(), 400 - 302);
  // The first balloons in hierarchy order went; the last ones stayed.
  EXPECT_TRUE(Small("Ball_301")->isExploded);
  EXPECT_FALSE(Small("Ball_302")->isExploded);
  EXPECT_TRUE(Small("Ball_399")->enabled());
  Frames(360);
  EXPECT_EQ(UserData::CurrentLevel(), 6);
}

TEST_F(NewBossTest, BurstsStartStrictlyBelowHalfHealth) {
  struct Case {
    int balloons;
    int popped;
    bool low;
  };
  // 40 - 18 = 22 and 42 - 21 = 21 (exactly half) stay calm; 19 and 18 are below half.
  for (const Case& c : {Case{40, 6, false}, Case{40, 7, true}, Case{42, 7, false}, Case{42, 8, true}}) {
    SCOPED_TRACE(testing::Message() << c.balloons << " less " << c.popped);
    Fight({c.balloons});
    PopPlain(c.popped);
    EXPECT_EQ(boss->isLowHealth, c.low);
    Frames(2);
    if (c.low) {
      EXPECT_GE(BossTest::RocketsOut(), 1);
      EXPECT_GE(boss->delayPerGroupRocket, 2.9f);
    } else {
      EXPECT_EQ(BossTest::RocketsOut(), 0);
      EXPECT_EQ(boss->delayPerGroupRocket, 0.0f);
    }
  }
}

TEST_F(NewBossTest, ABossThatStartsListeningDuringAPauseStaysPaused) {
  Fight({40});
  boss->gameObject()->SetActive(false);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  boss->gameObject()->SetActive(true);
  EXPECT_TRUE(boss->pause);
  Frames(400);
  EXPECT_EQ(BossTest::RocketsOut(), 0);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  EXPECT_FALSE(boss->pause);
}

TEST_F(NewBossTest, TheBossBarGoesAndComesBackWithTheHud) {
  Fight({40});
  auto* canvas = boss->_HealthBar->GetComponent<Canvas>();
  ASSERT_TRUE(canvas);
  Manager::Instance->ShowMainCanvas(false);
  Frames(1);
  EXPECT_FALSE(canvas->enabled());
  Manager::Instance->ShowMainCanvas(true);
  Frames(1);
  EXPECT_TRUE(canvas->enabled());
}

TEST_F(NewBossTest, APausedFightLaunchesNothing) {
  Fight({40});
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  PopPlain(10);
  ASSERT_TRUE(boss->isLowHealth);
  // Past the first single rockets' times, and at low health.
  Frames(400);
  EXPECT_EQ(BossTest::RocketsOut(), 0);
  EXPECT_EQ(boss->delayPerGroupRocket, 0.0f);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  Frames(2);
  EXPECT_GE(BossTest::RocketsOut(), 1);
}

}  // namespace
