#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// What game code saw of the pointer and one key in each frame's Update.
struct Seen {
  int64_t frame;
  bool down, held, up;
  Vector3 position;
  bool keyDown, key, keyUp;
  std::string typed;
};

class InputRecorder : public Behaviour {
 public:
  std::vector<Seen> seen;
  std::vector<bool> focusHeard;
  std::vector<bool> pauseHeard;
  void Update() override {
    seen.push_back({Time::frameCount(), Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                    Input::GetMouseButtonUp(0), Input::mousePosition(), Input::GetKeyDown(KeyCode::Space),
                    Input::GetKey(KeyCode::Space), Input::GetKeyUp(KeyCode::Space), Input::inputString()});
  }
  void OnApplicationFocus(bool focused) override { focusHeard.push_back(focused); }
  void OnApplicationPause(bool paused) override { pauseHeard.push_back(paused); }
  // Frames (indexes into seen) where the predicate held.
  template <class F>
  std::vector<size_t> Where(F&& pred) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < seen.size(); ++i)
      if (pred(seen[i])) out.push_back(i);
    return out;
  }
};

class InputTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    recorder = GameObject::Create("Recorder")->AddComponent<InputRecorder>();
  }
  InputRecorder* recorder = nullptr;
};

using Idx = std::vector<size_t>;

TEST_F(InputTest, PressIsReportedForExactlyOneFrameThenHeldUntilReleased) {
  InputScript script;
  script.Press(2, {100, 200}).Release(5, {110, 210});
  Frames(8);

  ASSERT_EQ(recorder->seen.size(), 8u);
  EXPECT_EQ(recorder->Where([](const Seen& s) { return s.down; }), Idx({2}));
  EXPECT_EQ(recorder->Where([](const Seen& s) { return s.held; }), Idx({2, 3, 4}));
  EXPECT_EQ(recorder->Where([](const Seen& s) { return s.up; }), Idx({5}));
  EXPECT_EQ(recorder->seen[0].position, Vector3(0, 0, 0));
  EXPECT_EQ(recorder->seen[3].position, Vector3(100, 200, 0));
  // The pointer keeps its last position after the release.
  EXPECT_EQ(recorder->seen[7].position, Vector3(110, 210, 0));
}

TEST_F(InputTest, HoldForKFramesIsHeldOnExactlyKFrames) {
  // An automatic gun counts frames while held: a hold of 60 frames must be 60 frames of held input.
  InputScript script;
  script.Hold(1, {360, 640}, 60);
  Frames(70);
  Idx held = recorder->Where([](const Seen& s) { return s.held; });
  ASSERT_EQ(held.size(), 60u);
  EXPECT_EQ(held.front(), 1u);
  EXPECT_EQ(held.back(), 60u);
  EXPECT_EQ(recorder->Where([](const Seen& s) { return s.up; }), Idx({61}));
}

TEST_F(InputTest, PressAndReleaseBeforeOneFrameReportBothAndLeaveNothingHeld) {
  InputScript script;
  script.Press(0, {10, 10}).Release(0, {20, 20});
  Frames(2);
  EXPECT_TRUE(recorder->seen[0].down);
  EXPECT_TRUE(recorder->seen[0].up);
  EXPECT_FALSE(recorder->seen[0].held);
  EXPECT_EQ(recorder->seen[0].position, Vector3(20, 20, 0));
  EXPECT_FALSE(recorder->seen[1].down || recorder->seen[1].up || recorder->seen[1].held);
}

TEST_F(InputTest, ScriptedTimelineAcrossFrames) {
  InputScript script;
  script.Tap(0, {50, 60})
      .MoveTo(3, {70, 80})
      .Drag(4, {100, 100}, {200, 300}, 4)
      .Release(9)  // nothing held: no second release
      .KeyPress(2, KeyCode::Space, 3)
      .Type(6, "ab")
      .Type(6, "c");
  Frames(10);
  auto& s = recorder->seen;
  EXPECT_EQ(recorder->Where([](const Seen& x) { return x.down; }), Idx({0, 4}));
  EXPECT_EQ(recorder->Where([](const Seen& x) { return x.up; }), Idx({1, 8}));
  EXPECT_EQ(s[3].position, Vector3(70, 80, 0));
  EXPECT_EQ(s[6].position, Vector3(150, 200, 0));  // halfway through the drag
  EXPECT_EQ(s[8].position, Vector3(200, 300, 0));
  EXPECT_EQ(recorder->Where([](const Seen& x) { return x.keyDown; }), Idx({2}));
  EXPECT_EQ(recorder->Where([](const Seen& x) { return x.key; }), Idx({2, 3, 4}));
  EXPECT_EQ(recorder->Where([](const Seen& x) { return x.keyUp; }), Idx({5}));
  EXPECT_EQ(s[6].typed, "abc");
  EXPECT_EQ(s[7].typed, "");
  EXPECT_EQ(Input::pendingCount(), 0u);
}

TEST_F(InputTest, ReleaseWithoutPositionKeepsThePointerWhereItIs) {
  InputScript script;
  script.Press(0, {30, 40}).MoveTo(1, {35, 45}).Release(2);
  Frames(3);
  EXPECT_TRUE(recorder->seen[2].up);
  EXPECT_EQ(recorder->seen[2].position, Vector3(35, 45, 0));
}

TEST_F(InputTest, ScriptFramesCountFromTheScriptsCreation) {
  Frames(5);
  InputScript script;
  EXPECT_EQ(script.FrameNumber(0), Time::frameCount() + 1);
  script.Tap(0, {1, 1});
  Frames(1);
  EXPECT_TRUE(recorder->seen.back().down);
  EXPECT_EQ(recorder->seen.back().frame, script.FrameNumber(0));
}

TEST_F(InputTest, SetPointerDrivesTheStateFrameByFrame) {
  // The autoplay bot decides every frame; repeating the same state reports no new press.
  InputScript::SetPointer({300, 400}, true);
  Frames(1);
  InputScript::SetPointer({310, 410}, true);
  Frames(1);
  InputScript::SetPointer({310, 410}, false);
  Frames(1);
  auto& s = recorder->seen;
  EXPECT_TRUE(s[0].down && s[0].held);
  EXPECT_TRUE(!s[1].down && s[1].held);
  EXPECT_EQ(s[1].position, Vector3(310, 410, 0));
  EXPECT_TRUE(s[2].up && !s[2].held);
}

TEST_F(InputTest, EventsPostedDuringAFrameAreSeenTheNextFrame) {
  Input::Post(InputEvent::Down({5, 5}));
  EXPECT_FALSE(Input::GetMouseButton(0));  // nothing changes until the frame latches it
  Frames(1);
  EXPECT_TRUE(recorder->seen[0].down);
  // Out-of-range buttons and keys read as not pressed rather than faulting.
  EXPECT_FALSE(Input::GetMouseButton(7));
  EXPECT_FALSE(Input::GetMouseButtonDown(-1));
  EXPECT_FALSE(Input::GetKey(KeyCode::Count));
}

TEST_F(InputTest, EventsPostedOutOfFrameOrderLatchOnTheirFramesInPostingOrder) {
  // Typed text shows the order events were applied in within each frame.
  const int64_t base = Time::frameCount();
  struct Post {
    int64_t frame;  // 0: the next latch; a past frame means the next latch too
    const char* text;
  };
  const Post posts[] = {{base + 3, "c1"}, {base + 1, "a1"}, {0, "n1"},  {base + 3, "c2"},
                        {base + 1, "a2"}, {base + 2, "b"},  {-5, "n2"}, {base + 1, "a3"}};
  for (const Post& p : posts) Input::PostAt(p.frame, InputEvent::Typed(p.text));
  EXPECT_EQ(Input::pendingCount(), std::size(posts));
  Frames(4);
  ASSERT_EQ(recorder->seen.size(), 4u);
  std::vector<std::pair<int64_t, std::string>> typed;
  for (const Seen& s : recorder->seen) typed.emplace_back(s.frame - base, s.typed);
  const std::vector<std::pair<int64_t, std::string>> expected = {{1, "n1n2a1a2a3"}, {2, "b"}, {3, "c1c2"}, {4, ""}};
  EXPECT_EQ(typed, expected);
  EXPECT_EQ(Input::pendingCount(), 0u);
}

TEST_F(InputTest, FocusLossReachesHooksAndReleasesWhatWasHeld) {
  InputScript script;
  script.Press(0, {100, 100}).KeyDown(0, KeyCode::Space).Focus(2, false).Focus(4, true);
  Frames(5);
  EXPECT_EQ(recorder->focusHeard, std::vector<bool>({false, true}));
  EXPECT_TRUE(Application::isFocused());
  // A desktop window that loses focus has gone to the background: the pause hooks hear it too.
  EXPECT_EQ(recorder->pauseHeard, std::vector<bool>({true, false}));
  EXPECT_FALSE(Application::isPaused());
  auto& s = recorder->seen;
  EXPECT_TRUE(s[1].held && s[1].key);
  EXPECT_TRUE(s[2].up && !s[2].held);
  EXPECT_TRUE(s[2].keyUp && !s[2].key);
}

TEST_F(InputTest, AFreshEngineStartsWithEmptyInput) {
  InputScript script;
  script.Press(0, {9, 9}).Focus(0, false).Tap(50, {1, 1});
  Frames(1);
  EXPECT_FALSE(Application::isFocused());
  Engine::Shutdown();
  Engine::Init({});
  SceneManager::CreateScene("Again");
  EXPECT_TRUE(Application::isFocused());
  EXPECT_EQ(Input::pendingCount(), 0u);
  Frames(1);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(0, 0, 0));
}

}  // namespace
