/*
 * Drives scripted pointer input through the running engine and checks which touches the UI keeps,
 * which ones reach game code and when a button raises its click. The tests share two buttons on
 * one canvas and a probe that fires like the game does; they schedule input on an InputScript,
 * step the engine with Frames, then compare the click counters and the probe's records. Input has
 * to be scheduled before the frames it names are run. The listener tests raise onClick directly,
 * with no pointer, to pin down how its list behaves when it changes.
 */
#include <functional>

#include "UiTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using namespace ui_test;

namespace {

// Left covers x 0..200 and Right x 300..500, both y 0..100, so (100, 50) is on Left, (400, 50) on
// Right and (250, 50) in the gap between them.
class UiEventTest : public UiSystemTest {
 protected:
  void SetUp() override {
    UiSystemTest::SetUp();
    canvas = MakeCanvas("Canvas");
    left = MakeButton("Left", canvas, 0, 0, 200, 100, &leftClicks);
    right = MakeButton("Right", canvas, 300, 0, 200, 100, &rightClicks);
    // The probe sits on an object outside the canvas, so it keeps counting when a test deactivates
    // the canvas.
    probe = GameObject::Create("Game")->AddComponent<FiringProbe>();
  }
  GameObject* canvas = nullptr;
  Button *left = nullptr, *right = nullptr;
  int leftClicks = 0, rightClicks = 0;
  FiringProbe* probe = nullptr;
};

TEST_F(UiEventTest, EveryEngineRunHasAnEventSystem) {
  // Nothing in the fixture adds this system, so it has to come with the engine.
  auto* system = Engine::GetSystem<UIEventSystem>();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(UIEventSystem::Current(), system);
}

TEST_F(UiEventTest, ClickNeedsDownAndUpOverTheSameButton) {
  struct Case {
    const char* what;
    std::function<void(InputScript&)> script;
    int left, right;
  };
  const Case cases[] = {
      {"tap",
       [](InputScript& s) {
         s.Tap(0, {100, 50});
       },
       1, 0},
      {"down and up within one frame",
       [](InputScript& s) {
         s.Press(0, {100, 50}).Release(0, {100, 50});
       },
       1, 0},
      {"down on one, up on the other",
       [](InputScript& s) {
         s.Press(0, {100, 50}).Release(3, {400, 50});
       },
       0, 0},
      {"down off both, up on one",
       [](InputScript& s) {
         s.Press(0, {250, 50}).Release(3, {100, 50});
       },
       0, 0},
      {"slides off and back before the release",
       [](InputScript& s) {
         // Only the two ends of the touch decide: (100, 500) is off both buttons, but (120, 60) is
         // back inside Left.
         s.Press(0, {100, 50}).MoveTo(2, {100, 500}).Release(4, {120, 60});
       },
       1, 0},
      {"held for a while",
       [](InputScript& s) {
         s.Hold(0, {400, 50}, 30);
       },
       0, 1},
  };
  // The cases share one engine run, so the counters are cleared for each; 40 frames outlast the
  // longest script, the 30-frame hold.
  for (const Case& c : cases) {
    leftClicks = rightClicks = 0;
    InputScript script;
    c.script(script);
    Frames(40);
    EXPECT_EQ(leftClicks, c.left) << c.what;
    EXPECT_EQ(rightClicks, c.right) << c.what;
  }
}

TEST_F(UiEventTest, ClickArrivesOnTheReleaseFrameBeforeGameCode) {
  std::vector<int64_t> clickFrames;
  left->onClick.AddListener([&] { clickFrames.push_back(Time::frameCount()); });
  InputScript script;
  script.Press(2, {100, 50}).Release(5, {100, 50});
  // Runs script frames 0 to 2, stopping just after the press; the next five are frames 3 to 7 and
  // take in the release at 5.
  Frames(3);
  EXPECT_TRUE(left->isPressed());
  Frames(5);
  EXPECT_FALSE(left->isPressed());
  ASSERT_EQ(clickFrames.size(), 1u);
  // FrameNumber turns the script's own frame 5 into the engine's count, which is what the listener
  // recorded.
  EXPECT_EQ(clickFrames[0], script.FrameNumber(5));
}

TEST_F(UiEventTest, TouchOverUiIsConsumedAndOtherTouchesReachTheGame) {
  InputScript script;
  script.Tap(0, {100, 50});        // on a button
  script.Tap(4, {360, 900});       // on nothing
  script.Hold(8, {400, 50}, 5);    // held on a button
  script.Hold(20, {600, 600}, 5);  // held on the game
  Frames(30);
  // The tap at 4 and the hold at 20 miss both buttons and shoot; the other two touches become one
  // click on each button.
  EXPECT_EQ(probe->shots, 2);
  EXPECT_EQ(leftClicks, 1);
  EXPECT_EQ(rightClicks, 1);
  // Tap frames are held for one frame each; the holds for five.
  const std::vector<bool> expected = {true, false, true, true, true, true, true, false, false, false, false, false};
  EXPECT_EQ(probe->touchOnUI, expected);
}

TEST_F(UiEventTest, ConsumedCoversThePressAndTheReleaseOfAUiTouch) {
  std::vector<std::pair<bool, bool>> seen;  // (down or up this frame, consumed)
  struct Watch : Behaviour {
    std::vector<std::pair<bool, bool>>* seen;
    // Press and release frames are recorded whatever the flag says, other frames only when it is
    // set, so a flag still on in mid-touch would add a {false, true} entry.
    void Update() override {
      if (Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0))
        seen->push_back({true, UIEventSystem::consumedThisFrame()});
      else if (UIEventSystem::consumedThisFrame())
        seen->push_back({false, true});
    }
  };
  GameObject::Create("Watch")->AddComponent<Watch>()->seen = &seen;
  InputScript script;
  // A touch that starts on a button and ends on the game is the UI's to the end; the reverse is the game's.
  script.Press(0, {100, 50}).Release(3, {360, 900});
  script.Press(6, {360, 900}).Release(9, {100, 50});
  Frames(12);
  // The first pair is frames 0 and 3 of the touch begun on Left, the second frames 6 and 9 of the
  // one begun on the game.
  const std::vector<std::pair<bool, bool>> expected = {{true, true}, {true, true}, {true, false}, {true, false}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(leftClicks, 0);
}

TEST_F(UiEventTest, PointerOverUiFollowsWhatTakesTouches) {
  InputScript script;
  script.MoveTo(0, {100, 50}).MoveTo(1, {250, 50});
  Frames(1);
  EXPECT_TRUE(UIEventSystem::IsPointerOverUI());
  Frames(1);
  EXPECT_FALSE(UIEventSystem::IsPointerOverUI());
  // The panel spans x 200..300, under the resting pointer. No frame runs before the check, so the
  // answer must come from the hierarchy as it is now.
  MakeBlocker("Panel", canvas, 200, 0, 100, 100);
  EXPECT_TRUE(UIEventSystem::IsPointerOverUI());
}

TEST_F(UiEventTest, SwitchedOffButtonsNeitherClickNorConsume) {
  struct Case {
    const char* what;
    std::function<void()> apply, undo;
  };
  const Case cases[] = {
      {"inactive", [&] { left->gameObject()->SetActive(false); }, [&] { left->gameObject()->SetActive(true); }},
      {"disabled", [&] { left->SetEnabled(false); }, [&] { left->SetEnabled(true); }},
      {"not interactable", [&] { left->interactable = false; }, [&] { left->interactable = true; }},
      {"parent inactive", [&] { canvas->SetActive(false); }, [&] { canvas->SetActive(true); }},
  };
  // Each switch-off is undone before the next, so a case tests one cause alone. The single shot
  // shows that the touch fell through to the game.
  for (const Case& c : cases) {
    c.apply();
    leftClicks = probe->shots = 0;
    InputScript script;
    script.Tap(0, {100, 50});
    Frames(3);
    EXPECT_EQ(leftClicks, 0) << c.what;
    EXPECT_EQ(probe->shots, 1) << c.what;
    c.undo();
  }
}

TEST_F(UiEventTest, ButtonSwitchedOffWhileHeldDoesNotClick) {
  InputScript script;
  script.Press(0, {100, 50}).Release(4, {100, 50});
  // Frames 0 and 1 leave the button held; the release at 4 falls in the second batch, after the
  // switch-off.
  Frames(2);
  left->interactable = false;
  Frames(4);
  EXPECT_EQ(leftClicks, 0);
  EXPECT_FALSE(left->isPressed());
  EXPECT_EQ(probe->shots, 0);  // the touch stayed the UI's
}

TEST_F(UiEventTest, BlockingImageOverAButtonTakesTheTouch) {
  // A later sibling lies on top, and this one covers both buttons, so the touch is kept from
  // button and game alike.
  MakeBlocker("Dialog", canvas, 0, 0, 720, 400);
  InputScript script;
  script.Tap(0, {100, 50});
  Frames(3);
  EXPECT_EQ(leftClicks, 0);
  EXPECT_EQ(probe->shots, 0);
}

TEST_F(UiEventTest, ReleaseFromLosingFocusIsNoClick) {
  InputScript script;
  // No release is scripted; losing focus at frame 2 is what ends the press.
  script.Press(0, {100, 50}).Focus(2, false);
  Frames(4);
  EXPECT_FALSE(left->isPressed());
  EXPECT_EQ(leftClicks, 0);
}

TEST_F(UiEventTest, ListenersAddRemoveAndRunInOrder) {
  std::vector<std::string> calls;
  const ListenerHandle a = left->onClick.AddListener([&] { calls.push_back("a"); });
  ListenerHandle self = 0;
  // Captures `self` by reference because the handle is known only once AddListener returns; a copy
  // would still hold 0.
  self = left->onClick.AddListener([&] {
    calls.push_back("once");
    left->onClick.RemoveListener(self);
    left->onClick.AddListener([&] { calls.push_back("added while running"); });
  });
  left->onClick.AddListener([&] { calls.push_back("b"); });
  EXPECT_NE(a, self);

  left->onClick.Invoke();
  // A raise runs the listeners present when it began: removing itself does not make "once" skip
  // "b", and the new listener waits for the next raise.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "once", "b"}));
  calls.clear();
  EXPECT_TRUE(left->onClick.RemoveListener(a));
  EXPECT_FALSE(left->onClick.RemoveListener(a));
  left->onClick.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "added while running"}));

  left->onClick.RemoveAllListeners();
  // Zero also covers the click counter that MakeButton added.
  EXPECT_EQ(left->onClick.listenerCount(), 0);
  calls.clear();
  left->onClick.Invoke();
  EXPECT_TRUE(calls.empty());
}

TEST_F(UiEventTest, AListenerThatRaisesItsEventAgainLeavesTheOuterRaiseWhole) {
  std::vector<std::string> calls;
  int depth = 0;
  left->onClick.AddListener([&] { calls.push_back("a" + std::to_string(depth)); });
  left->onClick.AddListener([&] {
    calls.push_back("again" + std::to_string(depth));
    // Limits the nesting to one level; at depth 1 the listener only records.
    if (depth == 0) {
      ++depth;
      left->onClick.AddListener([&] { calls.push_back("late"); });
      left->onClick.Invoke();
      --depth;
    }
  });
  left->onClick.AddListener([&] { calls.push_back("b" + std::to_string(depth)); });
  left->onClick.Invoke();
  // The inner raise sees the listener added before it; the outer one carries on over its own list.
  EXPECT_EQ(calls, (std::vector<std::string>{"a0", "again0", "a1", "again1", "b1", "late", "b0"}));
  calls.clear();
  left->onClick.Invoke();
  // One "late" is left from the first raise and this one adds another: the inner raise runs both,
  // while the outer list, taken earlier, ends with one.
  EXPECT_EQ(calls, (std::vector<std::string>{"a0", "again0", "a1", "again1", "b1", "late", "late", "b0", "late"}));
}

TEST_F(UiEventTest, OwnedListenerStopsWithItsOwner) {
  struct Shop : Behaviour {
    int heard = 0;
  };
  Shop* screen = GameObject::Create("Shop")->AddComponent<Shop>();
  // Passing the owner ties the listener to it; the captured raw pointer alone would keep nothing
  // alive.
  left->onClick.AddListener(screen, [screen] { ++screen->heard; });
  left->onClick.Invoke();
  EXPECT_EQ(screen->heard, 1);
  Object::Destroy(screen->gameObject());
  Frames(1);
  left->onClick.Invoke();                       // would touch freed memory if it ran
  EXPECT_EQ(left->onClick.listenerCount(), 1);  // only leftClicks' counter is left
}

}  // namespace
