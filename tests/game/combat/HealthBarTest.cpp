/*
 * Drives a health bar through its setters and checks the stored value, the fill fraction, the
 * sprite and the colour that result. The fixture wires the image, a red to green gradient and
 * three sprites by hand. No test runs a frame, so each change has to reach the image before the
 * setter returns.
 */
#include "game/combat/HealthBar.h"

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class HealthBarTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* go = GameObject::Create("HealthBar");
    fill = GameObject::Create("Fill", go->transform())->AddComponent<Image>();
    bar = go->AddComponent<HealthBar>();
    bar->fill = fill;
    bar->gradient = Gradient(Color(1, 0, 0, 1), Color(0, 1, 0, 1));
    bar->fillColorSprites = {"full", "damaged", "critical"};
  }
  HealthBar* bar = nullptr;
  Image* fill = nullptr;
};

TEST_F(HealthBarTest, ResetGivesAFullBarOfSixty) {
  // Starts from 2 of 10, so the reset has to change the maximum as well as the value.
  bar->SetMaxHealth(10);
  bar->SetHealth(2);
  bar->HealthReset();
  EXPECT_EQ(bar->value(), 60);
  EXPECT_EQ(bar->maxValue(), 60);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
  EXPECT_EQ(fill->sprite, "full");
  EXPECT_EQ(fill->color, Color(0, 1, 0, 1));
}

TEST_F(HealthBarTest, SpriteTurnsDamagedBelowTwoThirdsAndCriticalBelowOneThird) {
  struct Case {
    int health;
    const char* sprite;
  };
  // From a full bar of 60 each time; the sprite stays "full" at two thirds and above.
  for (const Case& c : {Case{60, "full"}, Case{40, "full"}, Case{39, "damaged"}, Case{20, "damaged"},
                        Case{19, "critical"}, Case{0, "critical"}}) {
    SCOPED_TRACE(c.health);
    bar->SetMaxHealth(60);
    // Both limits belong to the better state: 40 of 60 is exactly two thirds and stays full, 20 of
    // 60 is exactly one third and stays damaged.
    bar->SetHealth(c.health);
    EXPECT_EQ(bar->value(), c.health);
    EXPECT_EQ(fill->sprite, c.sprite);
    EXPECT_FLOAT_EQ(fill->fillAmount(), static_cast<float>(c.health) / 60.0f);
  }
  // The colour follows the gradient at the normalised value.
  bar->SetHealth(30);
  // 30 of 60 is 0.5, halfway from red to green, so both channels read 0.5.
  EXPECT_NEAR(fill->color.r, 0.5f, 1e-5f);
  EXPECT_NEAR(fill->color.g, 0.5f, 1e-5f);
}

TEST_F(HealthBarTest, TheValueStaysWithinTheMaximum) {
  bar->SetMaxHealth(50);
  bar->SetHealth(80);
  EXPECT_EQ(bar->value(), 50);
  bar->SetHealth(-3);
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
