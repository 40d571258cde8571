/*
 * Checks scripted clicks from their text to the button they press. Parse turns "x,y@frame" into a
 * click or an error, ToScreenPoint flips a top-left pixel to a bottom-left point, and Queue hands
 * a list of clicks to Input. The first two are tested as plain functions, while the fixture tests
 * lay out real buttons, queue the clicks and then step frames, because a click lands only as its
 * frame is run.
 */
#include "game/debug/ClickScript.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(ClickScriptParse, ReadsXYAtFrameAndNamesTheFlagAndValueOtherwise) {
  struct Case {
    const char* text;
    bool ok;
    int x, y, frame;
  };
  const Case cases[] = {
      {"360,640@0", true, 360, 640, 0},     {"0,0@12345", true, 0, 0, 12345},
      {"719,1279@59", true, 719, 1279, 59}, {"", false, 0, 0, 0},
      {"360,640", false, 0, 0, 0},  // no frame
      {"360@10", false, 0, 0, 0},   // no y
      {"360,@10", false, 0, 0, 0},          {",640@10", false, 0, 0, 0},
      {"360,640@", false, 0, 0, 0},         {"-1,640@10", false, 0, 0, 0},  // off the left edge
      {"360,640@-3", false, 0, 0, 0},       {"360.5,640@10", false, 0, 0, 0},
      {"360,640@10x", false, 0, 0, 0},      {" 360,640@10", false, 0, 0, 0},
      {"360,640,1@10", false, 0, 0, 0},     {"360,640@1@2", false, 0, 0, 0},
      {"99999999999,1@1", false, 0, 0, 0},  // out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto click = ClickScript::Parse(c.text, error);
    // Stops the test on a mismatch, so that click is not dereferenced below when it holds nothing.
    ASSERT_EQ(click.has_value(), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(click->x, c.x);
      EXPECT_EQ(click->y, c.y);
      EXPECT_EQ(click->frame, c.frame);
      EXPECT_TRUE(error.empty());
    } else {
      // A search from position 0 backwards can match only at the start, so this is a prefix check.
      EXPECT_EQ(error.rfind("--click: ", 0), 0u) << error;
      EXPECT_NE(error.find(std::string("\"") + c.text + "\""), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
  }
}

TEST(ClickScriptParse, TopLeftPixelsBecomeBottomLeftPointsAtThePixelCentre) {
  // Y is height - y - 0.5: row 0 of 1280 gives 1279.5 and row 1279 gives 0.5.
  const Vector2 screen{720, 1280};
  EXPECT_EQ(ClickScript::ToScreenPoint({0, 0, 0}, screen), Vector2(0.5f, 1279.5f));
  EXPECT_EQ(ClickScript::ToScreenPoint({719, 1279, 0}, screen), Vector2(719.5f, 0.5f));
  EXPECT_EQ(ClickScript::ToScreenPoint({100, 200, 0}, {360, 640}), Vector2(100.5f, 439.5f));
}

class ClickScriptTest : public testing_support::EngineTest {
 protected:
  // A button on a root canvas; `anchor` is a corner of the screen (bottom-left origin, as the UI has it).
  Button* CornerButton(const char* name, Vector2 anchor, int* clicks) {
    // Made on the first call and shared by later ones, so both corner buttons sit on one canvas.
    if (!_canvas) {
      _canvas = GameObject::Create("Canvas");
      _canvas->AddComponent<Canvas>();
      _canvas->AddComponent<RectTransform>();
    }
    auto* go = GameObject::Create(name, _canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    // Anchors and pivot on the same corner put the button flush inside it: {0, 1} covers the left
    // 100 and top 100 units.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = {100, 100};
    auto* button = go->AddComponent<Button>();
    // Holds the caller's pointer, so the counter must outlive the button.
    button->onClick.AddListener([clicks] { ++*clicks; });
    return button;
  }
  GameObject* _canvas = nullptr;
};

TEST_F(ClickScriptTest, TapsTheControlUnderTheScreenshotPixelOnItsFrame) {
  int topLeft = 0, bottomLeft = 0;
  CornerButton("TopLeft", {0, 1}, &topLeft);
  CornerButton("BottomLeft", {0, 0}, &bottomLeft);

  std::string error;
  // 20 px from the top of the screen is the top-left button, never the bottom-left one.
  ASSERT_TRUE(ClickScript::Queue({{20, 20, 3}, {50, 1270, 6}}, error)) << error;
  Frames(3);  // frames 0..2
  EXPECT_EQ(topLeft, 0) << "nothing before its frame";
  Frames(1);  // frame 3: down
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition().x, 20.5f);
  EXPECT_EQ(Input::mousePosition().y, Screen::height() - 20.5f);
  Frames(1);  // frame 4: up, the click
  EXPECT_EQ(topLeft, 1);
  EXPECT_EQ(bottomLeft, 0);
  // Frames 5 to 7: the second click goes down on 6 and up on 7, at y 1280 - 1270 - 0.5 = 9.5,
  // inside the bottom button.
  Frames(3);
  EXPECT_EQ(topLeft, 1);
  EXPECT_EQ(bottomLeft, 1);
}

TEST_F(ClickScriptTest, AClickOffTheScreenQueuesNothing) {
  int clicks = 0;
  CornerButton("TopLeft", {0, 1}, &clicks);
  // Each is one past the last pixel of its axis, 719 and 1279.
  for (const ScriptedClick& off : {ScriptedClick{720, 10, 2}, ScriptedClick{10, 1280, 2}}) {
    std::string error;
    EXPECT_FALSE(ClickScript::Queue({{10, 10, 1}, off}, error));
    EXPECT_NE(error.find(fmt::format("{},{}@2", off.x, off.y)), std::string::npos) << error;
    EXPECT_NE(error.find("720 x 1280"), std::string::npos) << error;
  }
  // Runs well past frames 1 and 2, where a queued click would have gone down and up.
  Frames(5);
  EXPECT_EQ(clicks, 0) << "the good click before it is not queued either";
  EXPECT_EQ(Input::pendingCount(), 0u);
}

}  // namespace
