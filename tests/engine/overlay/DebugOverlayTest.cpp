#include "engine/overlay/DebugOverlay.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "engine/core/AllocationCounter.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The overlay headless, with one section of a button, a text field and a modal question.
class DebugOverlayTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DebugOverlay::AddSection("test", [this] {
      if (ImGui::Button("Press me")) ++clicks;
      DebugOverlay::NoteItem("button");
      ImGui::InputText("##field", text, sizeof text);
      DebugOverlay::NoteItem("field");
      if (ImGui::Button("Ask")) ImGui::OpenPopup("Sure?");
      DebugOverlay::NoteItem("ask");
      if (ImGui::BeginPopupModal("Sure?")) {
        if (ImGui::Button("No")) ImGui::CloseCurrentPopup();
        DebugOverlay::NoteItem("no");
        ImGui::EndPopup();
      }
    });
  }
  // Open, with its tabs laid out (which takes Dear ImGui a frame).
  void Open() {
    DebugOverlay::SetAvailable(true);
    DebugOverlay::SetOpen(true);
    Frames(2);
  }
  Vector2 At(const char* item) {
    const auto rect = DebugOverlay::FindItem(item);
    EXPECT_TRUE(rect) << item << " was not drawn last frame";
    return rect ? Centre(*rect) : Vector2{};
  }
  // A press on `at`, held a frame: whether the game saw it go down. Released the frame after; the
  // overlay, which sees a touch hover for a frame before it goes down, has it clicked a frame later.
  bool GameSeesPress(Vector2 at) {
    InputScript().Press(0, at).Release(1, at);
    Frames(1);
    const bool seen = Input::GetMouseButtonDown(0);
    Frames(2);
    return seen;
  }

  int clicks = 0;
  char text[32] = {};
  const Vector2 outside{600, 100};  // bottom-right: far from the panel at the top-left
};

TEST_F(DebugOverlayTest, APressOnThePanelIsTheOverlaysAndOneElsewhereTheGames) {
  Open();
  EXPECT_FALSE(GameSeesPress(At("button")));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(GameSeesPress(outside));
  EXPECT_EQ(clicks, 1);
  // A press that starts on the panel stays the overlay's wherever it is let go, and one that starts on
  // the view stays the game's even when it is let go over the panel.
  InputScript().Press(0, At("button")).MoveTo(1, outside).Release(2, outside);
  for (int f = 0; f < 3; ++f) {
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0) || Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) << f;
  }
  InputScript().Press(0, outside).Release(1, At("button"));
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(clicks, 1);
  // The autoplay bot plays the game under the panel.
  InputScript::SetPointer(At("button"), true);
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  InputScript::SetPointer(At("button"), false);
  Frames(3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(DebugOverlayTest, ADragThatKeepsMovingStillPressesTheControlUnderIt) {
  float value = 0;
  DebugOverlay::AddSection("slider", [&value] {
    ImGui::SliderFloat("##slider", &value, 0, 1);
    DebugOverlay::NoteItem("slider");
  });
  Open();
  GameSeesPress(At("tab:slider"));
  Frames(1);
  ASSERT_TRUE(DebugOverlay::FindItem("slider"));
  const Rect slider = *DebugOverlay::FindItem("slider");
  const Vector2 left{slider.x + 2, slider.y + slider.height / 2};
  const Vector2 right{slider.x + slider.width - 2, left.y};
  InputScript().Drag(0, left, right, 6);
  Frames(8);
  EXPECT_GT(value, 0.5f);  // the release comes on the frame after the last move
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(DebugOverlayTest, WhileAModalQuestionShowsEveryPressAnswersIt) {
  Open();
  GameSeesPress(At("ask"));
  Frames(1);
  ASSERT_TRUE(DebugOverlay::FindItem("no"));
  EXPECT_FALSE(GameSeesPress(outside));
  GameSeesPress(At("no"));
  Frames(1);
  EXPECT_FALSE(DebugOverlay::FindItem("no"));
  EXPECT_TRUE(GameSeesPress(outside));
}

TEST_F(DebugOverlayTest, TypingGoesToAFieldOnlyWhileItHasTheKeyboard) {
  Open();
  GameSeesPress(At("field"));
  InputScript().Type(0, "ab").KeyPress(0, KeyCode::Space);
  Frames(1);
  EXPECT_EQ(Input::inputString(), "");
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  Frames(1);
  EXPECT_STREQ(text, "ab");
  // A press on the view takes the keyboard away from the field.
  GameSeesPress(outside);
  Frames(1);
  InputScript().Type(0, "c").KeyPress(0, KeyCode::Space);
  Frames(1);
  EXPECT_EQ(Input::inputString(), "c");
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_STREQ(text, "ab");
}

TEST_F(DebugOverlayTest, TheToggleKeysOpenAndCloseItOnlyWhileItIsAvailable) {
  struct Case {
    KeyCode key;
    bool available;
    bool opens;
  } cases[] = {{KeyCode::F1, true, true},
               {KeyCode::BackQuote, true, true},
               {KeyCode::F2, true, false},
               {KeyCode::F1, false, false}};
  for (const Case& c : cases) {
    DebugOverlay::SetOpen(false);
    DebugOverlay::SetAvailable(c.available);
    InputScript().KeyPress(0, c.key);
    Frames(1);
    EXPECT_EQ(DebugOverlay::isOpen(), c.opens) << static_cast<int>(c.key) << " " << c.available;
    // The toggle keys are never the game's while the overlay is there to take them.
    EXPECT_EQ(Input::GetKeyDown(c.key), !c.opens) << static_cast<int>(c.key);
    Frames(1);
  }
  DebugOverlay::SetAvailable(true);
  InputScript().KeyPress(0, KeyCode::F1).KeyPress(2, KeyCode::F1);
  Frames(1);
  EXPECT_TRUE(DebugOverlay::isOpen());
  Frames(2);
  EXPECT_FALSE(DebugOverlay::isOpen());
}

TEST_F(DebugOverlayTest, AWishToOpenWaitsForTheOverlayAndGoesWithIt) {
  DebugOverlay::SetOpen(true);
  EXPECT_FALSE(DebugOverlay::isOpen());
  DebugOverlay::SetAvailable(true);
  EXPECT_TRUE(DebugOverlay::isOpen());
  Frames(1);
  const Vector2 button = At("button");
  DebugOverlay::SetAvailable(false);
  EXPECT_FALSE(DebugOverlay::isOpen());
  EXPECT_EQ(DebugOverlay::drawData(), nullptr);
  // Gone, it takes nothing: the press on where its button was is the game's.
  EXPECT_TRUE(GameSeesPress(button));
  EXPECT_EQ(clicks, 0);
}

TEST_F(DebugOverlayTest, ClosedItMakesNoContextTimesNothingAndAllocatesNothing) {
  DebugOverlay::SetAvailable(true);
  Frames(5);
  const uint64_t before = AllocationCounter::total();
  Frames(60);
  const uint64_t allocations = AllocationCounter::total() - before;
  EXPECT_EQ(DebugOverlay::context(), nullptr);
  EXPECT_FALSE(FrameStats::timing());
  EXPECT_EQ(FrameStats::last().frame, -1);
  if (AllocationCounter::counting()) {
    EXPECT_EQ(allocations, 0u);
  }
  Open();
  EXPECT_NE(DebugOverlay::context(), nullptr);
  EXPECT_NE(DebugOverlay::drawData(), nullptr);
  Frames(1);
  EXPECT_EQ(FrameStats::last().frame, Time::frameCount());
}

}  // namespace
