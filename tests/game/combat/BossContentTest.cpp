// The authored boss list and templates as the game loads them: which boss each boss level meets, and
// that every boss builds in the main scene with the health its design gives it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "game/combat/Boss.h"
#include "game/combat/BossListSO.h"
#include "game/combat/HealthBar.h"
#include "game/combat/MiniBalloon.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class BossContentTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    list = Resources::Load<BossListSO>("_Data/BossList");
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->bossList.empty());
  }
  // The boss a level meets, as the spawner picks it.
  std::string BossOfLevel(int level) const {
    const auto& entry = list->bossList[static_cast<size_t>(level / 5 - 1) % list->bossList.size()];
    return entry ? entry->root().value("name", "") : "";
  }
  std::shared_ptr<BossListSO> list;
};

TEST_F(BossContentTest, LevelsFiveToTwentyMeetFourDifferentBossesAndTheListWraps) {
  std::set<std::string> met;
  for (int level : {5, 10, 15, 20}) met.insert(BossOfLevel(level));
  EXPECT_EQ(met.size(), 4u);
  EXPECT_FALSE(met.count(""));
  EXPECT_EQ(BossOfLevel(25), BossOfLevel(5));
  EXPECT_EQ(BossOfLevel(5 * (1 + static_cast<int>(list->bossList.size()))), BossOfLevel(5));
}

// Each boss built from its template: its kind, the health counted from its parts, its own bar full with
// three fill sprites, launch points and a rocket skin that has an emission colour.
struct Expected {
  const char* name;
  bool newBoss;
  int health;
};

class BossTemplateTest : public BossContentTest, public testing::WithParamInterface<Expected> {};

TEST_P(BossTemplateTest, BuildsWithTheHealthOfItsDesign) {
  const Expected& e = GetParam();
  auto t = Resources::Load<Template>(std::string("Bosses/") + e.name);
  ASSERT_TRUE(t);
  GameObject* go = Instantiate(*t, nullptr);
  ASSERT_TRUE(go);
  Boss* boss = go->GetComponent<Boss>();
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->NewBoss, e.newBoss);
  EXPECT_EQ(boss->health_level, e.health);
  EXPECT_EQ(boss->max_health_level, e.health);
  ASSERT_TRUE(boss->_HealthBar);
  EXPECT_EQ(boss->_HealthBar->fillColorSprites.size(), 3u);
  EXPECT_EQ(boss->_HealthBar->value(), e.health);
  EXPECT_FALSE(boss->rocketSourceList.empty());
  ASSERT_TRUE(boss->_rocketMat);
  EXPECT_GT(boss->_rocketMat->GetColor("_EmissionColor").a, 0.0f);
  ASSERT_TRUE(boss->_spine);
  if (e.newBoss) {
    int hearts = 0, mainHearts = 0;
    for (MiniBalloon* m : go->GetComponentsInChildren<MiniBalloon>()) {
      if (!m->heartBalloon) continue;
      ++hearts;
      if (m->mainHeartBalloon) ++mainHearts;
      // A heart's group is the children of its group's first child: all small balloons.
      ASSERT_TRUE(m->partParent) << m->gameObject()->name();
      ASSERT_GT(m->partParent->childCount(), 0);
      EXPECT_FALSE(m->partParent->GetChild(0)->gameObject()->GetComponentsInChildren<MiniBalloon>().empty());
    }
    EXPECT_GT(hearts, 1);
    EXPECT_EQ(mainHearts, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBoss, BossTemplateTest,
                         testing::Values(Expected{"Boss_Giant", false, 50}, Expected{"Boss_Golem", false, 58},
                                         Expected{"Boss_Jelly", true, 40}, Expected{"Boss_Colossus", true, 301}),
                         [](const testing::TestParamInfo<Expected>& p) { return std::string(p.param.name); });

}  // namespace
