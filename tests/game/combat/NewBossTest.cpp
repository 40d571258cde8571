/*
 * Plays whole fights against a boss assembled from small balloons, inside the game's main scene,
 * and checks health, the closing cascade, rockets, pausing and health bars. Each test describes a
 * figure by counts; Fight turns it into JSON content, loads level 5 with it and sets the boss and
 * bullet that the other helpers use, so it has to run first. Balloons are popped directly or by a
 * simulated bullet hit, and frames are then stepped by hand. Listeners record the frame of each
 * pop and count DestroyBoss posts. The sums rest on one health point per balloon and three lost
 * per pop, stopping at zero.
 */
#include "game/combat/Boss.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "BossSupport.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "game/combat/Balloon.h"
#include "game/combat/Bullet.h"
#include "game/combat/HealthBar.h"
#include "game/combat/MiniBalloon.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventManager.h"
#include "game/gameflow/LevelMapFixture.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"
#include "support/EngineFixture.h"

using namespace engine;
using boss_test::RocketsOut;

namespace {

// ------------------------------------------------------------------------------------------------
// The new boss: a figure of small balloons, built here and listed as the only boss.

namespace newboss {

using Json = nlohmann::json;

// The keys in extra are merged into the MiniBalloon component, not into the object around it, so a
// role such as heartBalloon lands beside the component's type.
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

// The balloon count is plain + group, plus one for the heart when group is above zero and one for
// the main heart. That sum is the boss's starting health: {20, 5} gives 20 + 5 + 1 = 26, and {10,
// 0, true} gives 11.
struct Figure {
  int plain = 0;  // small balloons without a role
  int group = 0;  // a heart's group; the heart is one more balloon
  bool mainHeart = false;
};

// Fillers first, then the heart with its group, then the main heart, so hierarchy order is known.
std::string BossTemplate(const Figure& f) {
  Json figure = Json::array();
  // The spine carries no MiniBalloon, so it adds nothing to health or to the balloons left.
  figure.push_back(
      {{"name", "Spine"}, {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}}}});
  // Rows of twenty: the remainder gives x and the integer quotient gives y, so Ball_019 sits at x
  // 4.55, y 0 and Ball_020 opens the next row at x -4, y 0.45. The three-digit name must match the
  // format PopPlain looks up.
  for (int i = 0; i < f.plain; ++i)
    figure.push_back(Small(fmt::format("Ball_{:03}", i), static_cast<float>(i % 20) * 0.45f - 4.0f,
                           static_cast<float>(i / 20) * 0.45f));
  if (f.group > 0) {
    // The reference names HeartGroup by path, although that object joins the figure a few lines
    // later. The heart is a sibling of its group, not a member of it.
    figure.push_back(Small("Heart", 0, -1, {{"heartBalloon", true}, {"partParent", {{"ref", "Figure/HeartGroup"}}}}));
    Json cluster = Json::array();
    for (int i = 0; i < f.group; ++i)
      cluster.push_back(Small(fmt::format("G{}", i), static_cast<float>(i) * 0.45f, -2));
    // Cluster sits between the group and its balloons, so the heart has to reach deeper than the
    // direct children of partParent to pop them.
    figure.push_back({{"name", "HeartGroup"}, {"children", {{{"name", "Cluster"}, {"children", cluster}}}}});
  }
  if (f.mainHeart) figure.push_back(Small("MainHeart", 0, -3, {{"mainHeartBalloon", true}}));
  // The layers of braces matter, because nlohmann reads a braced list of key and value pairs as an
  // object: _bossRoot gets one object, while rocketSourceList has one more layer and becomes an
  // array holding one object.
  Json root = {{"name", "TestNewBoss"},
               {"components",
                {{{"type", "Boss"},
                  {"NewBoss", true},
                  {"_bossRoot", {{"ref", "Figure"}}},
                  {"_spine", {{"ref", "Figure/Spine"}}},
                  {"_HealthBar", {{"ref", "Bar"}}},
                  {"rocketSourceList", {{{"ref", "Source"}}}}}}},
               {"children",
                {{{"name", "Bar"},
                  {"components",
                   {{{"type", "Canvas"}},
                    {{"type", "HealthBar"}, {"fill", {{"ref", "Bar/Fill"}}}, {"fillColorSprites", {"", "", ""}}}}},
                  {"children", {{{"name", "Fill"}, {"components", {{{"type", "Image"}}}}}}}},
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
    // A second fight in the same test gets a full engine teardown and setup. The explicit reset is
    // needed as well: the assignment below builds the new overlay before it releases the old one,
    // so two would exist at once.
    if (fought) {
      overlay.reset();
      EngineTest::TearDown();
      EngineTest::SetUp();
    }
    fought = true;
    // Must be in place before LoadScene, because the scene takes its boss from this content.
    overlay = std::make_unique<levelmap_test::ContentOverlay>(
        std::initializer_list<std::pair<const std::string, std::string>>{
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
    // Registered after the scene has run two frames, so the records cover what the test itself
    // causes.
    bus->RegisterListener(EventID::MiniBalloonExplode, this, &NewBossTest::OnPop);
    bus->RegisterListener(EventID::DestroyBoss, this, &NewBossTest::OnDestroyBoss);
    auto bulletTemplate = Resources::Load<Template>("Bullet");
    ASSERT_TRUE(bulletTemplate);
    bullet = Instantiate(*bulletTemplate)->GetComponent<Bullet>();
  }
  void OnPop(const EventParam&) { pops.push_back(Time::frameCount()); }
  void OnDestroyBoss(const EventParam&) { ++destroyPosts; }

  // The path is relative to _bossRoot: a plain balloon is Ball_000, a grouped one
  // HeartGroup/Cluster/G0. An unknown path records a test failure and returns null.
  MiniBalloon* Small(const std::string& path) const {
    Transform* t = boss->_bossRoot->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t ? t->gameObject()->GetComponent<MiniBalloon>() : nullptr;
  }
  // Inactive balloons have to be included, since Left is also read after the figure is hidden and
  // must still find the 98 survivors of the 400-balloon fight.
  std::vector<MiniBalloon*> All() const { return boss->GetComponentsInChildren<MiniBalloon>(true); }
  int Left() const {
    int n = 0;
    for (MiniBalloon* b : All()) n += !b->isExploded;
    return n;
  }
  // A bullet's touch, as the physics step hands it to the balloon.
  void Shoot(MiniBalloon* balloon) {
    // Calling the handler directly lands the hit in the current frame, without waiting for a
    // physics step.
    Collision contact;
    contact.collider = bullet->GetComponent<Collider>();
    contact.gameObject = bullet->gameObject();
    balloon->OnCollisionEnter(contact);
  }
  // Starts at Ball_000 on each call, so a test calls it once per fight and names the next balloon
  // itself. n must not exceed the figure's plain count.
  void PopPlain(int n) {
    for (int i = 0; i < n; ++i) Small(fmt::format("Ball_{:03}", i))->ExplodeAnim();
  }
  HealthBar& Bar() const { return *boss->_HealthBar.Get(); }

  std::unique_ptr<levelmap_test::ContentOverlay> overlay;
  Boss* boss = nullptr;
  Bullet* bullet = nullptr;
  // Frame count at each pop, in order; equal neighbours mean two pops in one frame.
  std::vector<int64_t> pops;
  int destroyPosts = 0;
  bool fought = false;
};

// Thirteen pops take 39 of the 40 health and leave 1. The fourteenth would take three more, but
// health stops at 0, and the 26 cascade pops that follow must leave it there.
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
  // Cleared so that index 0 is the fatal pop and the later total is 1 + 26 = 27.
  pops.clear();
  const int64_t fatal = Time::frameCount();
  Small("Ball_013")->ExplodeAnim();
  EXPECT_EQ(boss->health_level, 0);
  EXPECT_TRUE(boss->bossDie);
  EXPECT_EQ(RocketsOut(), 0);
  // The fatal pop, then the 26 left in hierarchy order, one a frame (0.01 s apart at 60 frames a second).
  ASSERT_TRUE(Engine::RunUntil([&] { return !boss->_bossRoot->activeSelf(); }, 200));
  const int64_t hidden = Time::frameCount();
  ASSERT_EQ(pops.size(), 27u);
  // The first cascade pop shares the fatal frame: i = 1 expects fatal + 0, and the last, i = 26,
  // expects fatal + 25.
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
  // Further frames show that the cascade ends with the group: six pops cost 18 of 26 health. The
  // remaining 8 is below half, so health is low, yet the 20 plain balloons stay whole.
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
  // The main heart's pop takes 11 to 8. The event goes out once from that pop and once more by
  // hand, and health must still be 8 two seconds later.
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
  // Five pops cost 15 of 40; the fight after the loss must start from 40 again, not from this 25.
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
  // Set by hand so that one pop is fatal and 399 balloons remain for the cascade. The fatal pop
  // plus 301 makes 302, indices 0 to 301, and leaves 98.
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
      EXPECT_GE(RocketsOut(), 1);
      EXPECT_GE(boss->delayPerGroupRocket, 2.9f);
    } else {
      EXPECT_EQ(RocketsOut(), 0);
      EXPECT_EQ(boss->delayPerGroupRocket, 0.0f);
    }
  }
}

TEST_F(NewBossTest, ABossThatStartsListeningDuringAPauseStaysPaused) {
  Fight({40});
  // The pause is posted while the boss is inactive, and it must be in force as soon as the boss is
  // active again, with no second event.
  boss->gameObject()->SetActive(false);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  boss->gameObject()->SetActive(true);
  EXPECT_TRUE(boss->pause);
  Frames(400);
  EXPECT_EQ(RocketsOut(), 0);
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
  // The pause comes before the pops, because the drop to 10 of 40 health would otherwise be free
  // to start a burst.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  PopPlain(10);
  ASSERT_TRUE(boss->isLowHealth);
  // Past the first single rockets' times, and at low health.
  Frames(400);
  EXPECT_EQ(RocketsOut(), 0);
  EXPECT_EQ(boss->delayPerGroupRocket, 0.0f);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  Frames(2);
  EXPECT_GE(RocketsOut(), 1);
}

}  // namespace
