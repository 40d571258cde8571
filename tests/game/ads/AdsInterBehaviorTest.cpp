// A button that asks for an interstitial and then goes on, built from content and run through the frame
// loop with the real ads controller.
#include "game/ads/AdsInterBehavior.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdsController.h"
#include "support/EngineFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

class AdsInterBehaviorTest : public testing_support::EngineTest {
 protected:
  // A panel with a button of its own and a second button below it; the behaviour takes `button` when set.
  AdsInterBehavior* Make(const json& behaviour) {
    Template t;
    t.SetPath("Test/Panel");
    t.SetRoot(json{
        {"name", "Panel"},
        {"components", json::array({json{{"type", "Button"}}, behaviour})},
        {"children", json::array({json{{"name", "Other"}, {"components", json::array({json{{"type", "Button"}}})}}})}});
    GameObject* panel = Instantiate(t);
    return panel->GetComponent<AdsInterBehavior>();
  }
  static Button* OwnButton(AdsInterBehavior* b) { return b->gameObject()->GetComponent<Button>(); }
  static Button* OtherButton(AdsInterBehavior* b) {
    return b->transform()->Find("Other")->gameObject()->GetComponent<Button>();
  }
  // Frames until the interstitial's continuation has had every chance to run (an ad may be on screen).
  static void Settle() { Frames(60 * 5); }
};

TEST_F(AdsInterBehaviorTest, TakesTheClickAndGoesOnOnceAfterTheInterstitial) {
  GameObject::Create("AdsController")->AddComponent<AdsController>();
  struct Case {
    const char* what;
    json behaviour;
    bool own;
  };
  const Case cases[] = {
      {"its own button", json{{"type", "AdsInterBehavior"}, {"positionType", "Close_Shop"}}, true},
      {"an authored button",
       json{{"type", "AdsInterBehavior"}, {"positionType", "Open_Setting"}, {"button", json{{"ref", "Other"}}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdsInterBehavior* b = Make(c.behaviour);
    Button* taken = c.own ? OwnButton(b) : OtherButton(b);
    Button* left = c.own ? OtherButton(b) : OwnButton(b);
    int before = 0, closed = 0;
    taken->onClick.AddListener([&] { ++before; });
    b->closeEvent().AddListener([&] { ++closed; });
    Frames(1);  // Start: the click is the behaviour's now
    EXPECT_EQ(b->button(), taken);

    LogCapture log;
    left->onClick.Invoke();
    EXPECT_FALSE(log.ContainsPrefix("Show Inter at"));
    taken->onClick.Invoke();
    EXPECT_EQ(before, 0) << "the listeners the button had are gone";
    EXPECT_TRUE(log.Contains("Show Inter at " + ToString(b->positionType())));
    EXPECT_EQ(closed, 0) << "the close event waits for the interstitial";
    Settle();
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(AdsInterBehaviorTest, DestroyedItLeavesTheButtonAlone) {
  GameObject::Create("AdsController")->AddComponent<AdsController>();
  AdsInterBehavior* b = Make(json{{"type", "AdsInterBehavior"}, {"positionType", "Close_Shop"}});
  Button* button = OwnButton(b);
  Frames(1);
  Object::Destroy(b);
  Frames(1);
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  LogCapture log;
  button->onClick.Invoke();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(log.ContainsPrefix("Show Inter at"));
}

TEST_F(AdsInterBehaviorTest, WithoutAControllerTheCloseEventRunsAtOnce) {
  AdsInterBehavior* b = Make(json{{"type", "AdsInterBehavior"}, {"positionType", "Close_Shop"}});
  int closed = 0;
  b->closeEvent().AddListener([&] { ++closed; });
  Frames(1);
  LogCapture log;
  OwnButton(b)->onClick.Invoke();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(log.ContainsPrefix("AdsInterBehavior: no AdsController"));
  Settle();
  EXPECT_EQ(closed, 1);
}

}  // namespace
