// The player's health: full at start, each hit lowers it and the bar with no floor, and a press of
// the space key is a hit of 20.
#include "game/combat/Player.h"

#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "game/combat/HealthBar.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class PlayerTest : public testing_support::EngineTest {
 protected:
  // A player and its bar as content authors them; `maxHealth` left out takes the default.
  Player* Spawn(const nlohmann::json& playerFields = nlohmann::json::object()) {
    nlohmann::json player = playerFields;
    player["type"] = "Player";
    player["healthBar"] = {{"ref", "Bar"}};
    Template t;
    t.SetPath("Test/Player");
    t.SetRoot(nlohmann::json{
        {"name", "Player"},
        {"components", nlohmann::json::array({player})},
        {"children",
         nlohmann::json::array({nlohmann::json{
             {"name", "Bar"},
             {"components",
              nlohmann::json::array({nlohmann::json{{"type", "HealthBar"},
                                                    {"fill", {{"ref", "Bar/Fill"}}},
                                                    {"fillColorSprites", {"full", "damaged", "critical"}}}})},
             {"children", nlohmann::json::array({nlohmann::json{
                              {"name", "Fill"}, {"components", nlohmann::json::array({{{"type", "Image"}}})}}})}}})}});
    GameObject* go = Instantiate(t);
    Player* p = go->GetComponent<Player>();
    EXPECT_TRUE(p);
    bar = p ? p->healthBar.Get() : nullptr;
    EXPECT_TRUE(bar);
    return p;
  }
  // One press and release of a key, a frame each.
  static void Press(KeyCode key) {
    Input::Post(InputEvent::Key(key, true));
    Frames(1);
    Input::Post(InputEvent::Key(key, false));
    Frames(1);
  }
  HealthBar* bar = nullptr;
};

TEST_F(PlayerTest, StartsFullWithAFullBar) {
  struct Case {
    nlohmann::json fields;
    int health;
  };
  for (const Case& c : {Case{nlohmann::json::object(), 100}, Case{{{"maxHealth", 40}, {"currentHealth", 7}}, 40}}) {
    SCOPED_TRACE(c.fields.dump());
    Player* p = Spawn(c.fields);
    Frames(1);
    EXPECT_EQ(p->currentHealth, c.health);
    EXPECT_EQ(bar->maxValue(), c.health);
    EXPECT_EQ(bar->value(), c.health);
    Object::Destroy(p->gameObject());
    Frames(1);
  }
}

TEST_F(PlayerTest, DamageLowersHealthAndTheBarWithoutAFloor) {
  Player* p = Spawn();
  Frames(1);
  p->TakeDamage(30);
  EXPECT_EQ(p->currentHealth, 70);
  EXPECT_EQ(bar->value(), 70);
  p->TakeDamage(75);
  EXPECT_EQ(p->currentHealth, -5);
  // The bar cannot show less than empty.
  EXPECT_EQ(bar->value(), 0);
  // A negative hit heals, as the arithmetic has it.
  p->TakeDamage(-25);
  EXPECT_EQ(p->currentHealth, 20);
  EXPECT_EQ(bar->value(), 20);
}

TEST_F(PlayerTest, EachSpacePressTakesTwentyDownToZeroAndBelow) {
  Player* p = Spawn();
  Frames(1);
  const int expected[] = {80, 60, 40, 20, 0, -20};
  for (int health : expected) {
    Press(KeyCode::Space);
    EXPECT_EQ(p->currentHealth, health);
    EXPECT_EQ(bar->value(), health < 0 ? 0 : health);
  }
  EXPECT_EQ(bar->normalizedValue(), 0.0f);
}

TEST_F(PlayerTest, HoldingSpaceOrOtherKeysDoNotHurt) {
  Player* p = Spawn();
  Frames(1);
  Press(KeyCode::Return);
  Press(KeyCode::S);
  EXPECT_EQ(p->currentHealth, 100);
  // Held for many frames: one hit, on the frame it went down.
  Input::Post(InputEvent::Key(KeyCode::Space, true));
  Frames(30);
  EXPECT_EQ(p->currentHealth, 80);
  Input::Post(InputEvent::Key(KeyCode::Space, false));
  Frames(1);
  EXPECT_EQ(p->currentHealth, 80);
}

TEST_F(PlayerTest, WorksWithoutABar) {
  GameObject* go = GameObject::Create("Player");
  Player* p = go->AddComponent<Player>();
  Frames(1);
  EXPECT_EQ(p->currentHealth, 100);
  Press(KeyCode::Space);
  EXPECT_EQ(p->currentHealth, 80);
}

}  // namespace
