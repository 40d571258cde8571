/*
 * Pins the order of work inside one engine frame. A behaviour and a frame system push a word into
 * one shared list as their hooks run, and the first test compares that list with the expected
 * sequence, frame by frame. The other tests check how many fixed steps fit into the elapsed game
 * time, and how a long frame and the time scale change the deltas.
 */
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> gSteps;
StateRegistrar resetSteps(StateScope::Host, "FrameOrderTest steps", [] { gSteps.clear(); });

class Stepper : public Behaviour {
 public:
  void Start() override {
    gSteps.push_back("start");
    // Both loops run at once up to their first wait. "routine" therefore first shows in the second
    // frame, while "endofframe" already closes the first.
    StartCoroutine(Loop());
    StartCoroutine(EndLoop());
  }
  void FixedUpdate() override { gSteps.push_back("fixed"); }
  void Update() override {
    gSteps.push_back("update");
    // The action waits for the next frame's dispatch, which comes before that frame's Update. So
    // "dispatched" is missing from the first frame and stands ahead of "update" in the second.
    MainThreadDispatcher::Post([] { gSteps.push_back("dispatched"); });
  }
  void LateUpdate() override { gSteps.push_back("late"); }
  Coroutine Loop() {
    for (;;) {
      co_await NextFrame();
      gSteps.push_back("routine");
    }
  }
  Coroutine EndLoop() {
    for (;;) {
      co_await WaitForEndOfFrame();
      gSteps.push_back("endofframe");
    }
  }
};

class Systems : public FrameSystem {
 public:
  void BeginFrame() override { gSteps.push_back("input"); }
  void FixedStep(float) override { gSteps.push_back("physics"); }
  void AfterRoutines() override { gSteps.push_back("tweens"); }
  void Render() override { gSteps.push_back("render"); }
};

class FrameOrderTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::AddSystem(&systems);
  }
  Systems systems;
};

TEST_F(FrameOrderTest, OneFrameRunsItsStepsInTheEngineOrder) {
  GameObject::Create("S")->AddComponent<Stepper>();
  Frames(1);  // 1/60 s: no fixed step fits yet
  EXPECT_EQ(gSteps, (std::vector<std::string>{"input", "start", "update", "tweens", "late", "render", "endofframe"}));
  gSteps.clear();
  Frames(1);  // 2/60 s: one 0.02 s step
  EXPECT_EQ(gSteps, (std::vector<std::string>{"input", "fixed", "physics", "dispatched", "update", "routine", "tweens",
                                              "late", "render", "endofframe"}));
}

TEST_F(FrameOrderTest, FixedStepsFitTheElapsedGameTime) {
  GameObject::Create("S")->AddComponent<Stepper>();
  Frames(60);  // one second
  int fixed = 0;
  for (auto& s : gSteps) fixed += s == "fixed";
  // 1 s / 0.02 s = 50 steps, although 60 frames ran: some frames have no fixed step.
  EXPECT_EQ(fixed, 50);
  EXPECT_EQ(Time::frameCount(), 60);
  EXPECT_NEAR(Time::time(), 1.0, 1e-6);
}

TEST_F(FrameOrderTest, LongStallIsClampedAndTimeScaleScalesGameTimeOnly) {
  Engine::Frame(5.0);
  EXPECT_NEAR(Time::deltaTime(), Engine::kMaximumDeltaTime, 1e-6);
  Time::SetTimeScale(0.5f);
  Engine::Frame(0.1);
  // 0.1 s is under the clamp, so only the scale acts: 0.1 * 0.5 = 0.05.
  EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-6);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1, 1e-6);
}

}  // namespace
