/*
 * Loads the HUD template, finds its progress gauge and checks what the gauge shows for chosen
 * levels. Each test sets the static level number and calls RefreshUI by way of Show, then reads
 * the result back from the widgets: the number texts, the fill of the cells and the text colours.
 * Nothing runs frames, so the refresh has to finish within the call.
 */
#include "game/gameflow/ProgressGaugeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "game/gameflow/Manager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ProgressGaugeManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The HUD as the main scene holds it.
    auto hud = Resources::Load<Template>("Scene/HUD");
    ASSERT_TRUE(hud);
    gauge = Instantiate(*hud)->GetComponentInChildren<ProgressGaugeManager>();
    ASSERT_TRUE(gauge);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can index five
    // cells without checking.
    ASSERT_EQ(gauge->_gaugeObjects.size(), 5u);
    ASSERT_EQ(gauge->_gaugeTexts.size(), 5u);
  }
  void Show(int level) {
    Manager::level_number = level;
    gauge->RefreshUI();
  }
  std::vector<std::string> Numbers() const {
    std::vector<std::string> out;
    for (auto& t : gauge->_gaugeTexts) out.push_back(t->text);
    return out;
  }
  std::vector<bool> Reached() const {
    std::vector<bool> out;
    // A cell that is inactive or partly filled counts as not reached; the fill must be exactly 1.
    for (auto& c : gauge->_gaugeObjects) out.push_back(c->gameObject()->activeSelf() && c->fillAmount() == 1.0f);
    return out;
  }
  bool On(int cell) const { return gauge->_gaugeTexts[static_cast<size_t>(cell)]->color == gauge->ColorOn; }
  ProgressGaugeManager* gauge = nullptr;
};

TEST_F(ProgressGaugeManagerTest, ShowsTheBlockOfFiveLevelsEndingOnABossLevel) {
  Show(1);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Reached(), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_TRUE(On(0));
  EXPECT_FALSE(On(1));
  EXPECT_EQ(gauge->_gaugeObjects[1]->fillAmount(), 0.0f);

  Show(7);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"6", "7", "8", "9", "10"}));
  EXPECT_EQ(Reached(), (std::vector<bool>{true, true, false, false, false}));

  // The boss level closes its block: all reached, and the last number keeps the white it had.
  Show(9);
  // Showing 9 first lights the fourth number, so the fifth staying unlit tells the boss level
  // apart from an ordinary one.
  Show(10);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"6", "7", "8", "9", "10"}));
  EXPECT_EQ(Reached(), std::vector<bool>(5, true));
  EXPECT_TRUE(On(3));
  EXPECT_FALSE(On(4));
}

TEST_F(ProgressGaugeManagerTest, CellsBeyondTheNumbersStayWithoutOne) {
  // Three texts now face five fill cells: level 4 must still fill the fourth cell without touching
  // a fourth text.
  gauge->_gaugeTexts.resize(3);
  Show(4);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Reached(), (std::vector<bool>{true, true, true, true, false}));
}

}  // namespace
