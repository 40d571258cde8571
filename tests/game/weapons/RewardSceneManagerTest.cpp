#include "game/weapons/RewardSceneManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "game/core/EventDispatcher.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<bool> gPauses;
void RecordPause(const EventParam& p) { gPauses.push_back(std::any_cast<bool>(p)); }

class RewardSceneManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gPauses.clear();
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, &RecordPause);
    auto t = Resources::Load<Template>("Scene/RewardPanel");
    ASSERT_TRUE(t);
    panel = Instantiate(*t)->GetComponent<RewardSceneManager>();
    ASSERT_TRUE(panel);
  }
  void TearDown() override {
    EventDispatcher::Instance()->RemoveListener(EventID::Pause, &RecordPause);
    EngineTest::TearDown();
  }
  std::vector<std::string> ShownGuns() const {
    std::vector<std::string> out;
    for (auto& g : panel->reward_list)
      if (g->activeInHierarchy()) out.push_back(g->name());
    return out;
  }
  RewardSceneManager* panel = nullptr;
};

TEST_F(RewardSceneManagerTest, TheNewGunDisplayShowsOnlyTheShowcaseNamedLikeTheGun) {
  panel->ShowGunReward("SMG3");
  EXPECT_TRUE(panel->World->activeSelf());
  EXPECT_TRUE(panel->UI->activeSelf());
  EXPECT_FALSE(panel->Light->activeSelf());
  EXPECT_TRUE(panel->NewGunUI->activeInHierarchy());
  EXPECT_TRUE(panel->NewGunPanel->activeInHierarchy());
  EXPECT_FALSE(panel->TryGunPanel->activeSelf());
  EXPECT_FALSE(panel->gunParent->gameObject()->activeSelf());
  EXPECT_EQ(ShownGuns(), std::vector<std::string>{"SMG3"});

  panel->ShowGunReward("SMG5");
  EXPECT_EQ(ShownGuns(), std::vector<std::string>{"SMG5"});
  // Case matters, and a name without a showcase shows the display without a gun.
  panel->ShowGunReward("smg5");
  EXPECT_TRUE(ShownGuns().empty());
  EXPECT_TRUE(panel->NewGunUI->activeInHierarchy());
}

TEST_F(RewardSceneManagerTest, ClosingHidesTheStageAndResumesPlay) {
  panel->ShowGunReward("SMG3");
  panel->CloseRewardOverlay();
  EXPECT_FALSE(panel->World->activeSelf());
  EXPECT_FALSE(panel->UI->activeSelf());
  EXPECT_FALSE(panel->NewGunUI->activeSelf());
  EXPECT_FALSE(panel->NewGunPanel->activeSelf());
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(gPauses, std::vector<bool>{false});
}

}  // namespace
