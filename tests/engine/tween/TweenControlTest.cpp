#include <string>
#include <vector>

#include "TweenSupport.h"

using namespace engine;
using tween_test::MakeTransform;

namespace {

class TweenControlTest : public testing_support::EngineTest {
 protected:
  static TweenSystem& System() { return *Engine::GetSystem<TweenSystem>(); }
};

TEST_F(TweenControlTest, KillStopsWhereItStandsAndCompleteJumpsToTheEnd) {
  Transform* killed = MakeTransform("Killed");
  Transform* completed = MakeTransform("Completed");
  Transform* endless = MakeTransform("Endless");
  int calls = 0;
  Tween k = Tween::MoveX(killed, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++calls; });
  Tween c = Tween::MoveX(completed, 10, 1).SetEase(Ease::Linear).SetLoops(2).OnComplete([&] { calls += 10; });
  Tween e = Tween::MoveX(endless, 10, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
  Frames(90);  // e is half way through its second cycle
  k.Kill();
  c.Kill(true);
  e.Complete();                                  // endless: the end of the current cycle
  EXPECT_NEAR(killed->position().x, 10, 1e-6f);  // k had already ended at 1 s
  EXPECT_EQ(completed->position().x, 10);
  EXPECT_EQ(endless->position().x, 20);
  EXPECT_EQ(calls, 11);
  EXPECT_FALSE(k.isActive() || c.isActive() || e.isActive());

  Transform* t = MakeTransform("Fresh");
  int freshCalls = 0;
  Tween f = Tween::MoveX(t, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++freshCalls; });
  Frames(30);
  f.Kill();
  Frames(60);
  EXPECT_NEAR(t->position().x, 5, 1e-3f);
  EXPECT_EQ(freshCalls, 0);
  f.Kill(true);  // already gone: nothing happens
  EXPECT_EQ(freshCalls, 0);
}

TEST_F(TweenControlTest, PauseHoldsTheTweenAndPlayResumesWhereItWas) {
  Transform* t = MakeTransform();
  Tween tw = Tween::MoveX(t, 10, 1).SetEase(Ease::Linear);
  Frames(30);
  tw.Pause();
  EXPECT_TRUE(tw.isActive());
  EXPECT_FALSE(tw.isPlaying());
  Frames(60);
  EXPECT_NEAR(t->position().x, 5, 1e-3f);
  tw.Play();
  EXPECT_TRUE(tw.isPlaying());
  Frames(15);
  EXPECT_NEAR(t->position().x, 7.5f, 1e-3f);
  Frames(15);
  EXPECT_EQ(t->position().x, 10);
  EXPECT_FALSE(tw.isActive());
}

TEST_F(TweenControlTest, KillByTargetTakesEveryTweenOnItAndNothingElse) {
  Transform* t = MakeTransform("T");
  Transform* other = MakeTransform("Other");
  Transform* child = MakeTransform("Child", other);
  Tween move = Tween::MoveX(t, 10, 1);
  Tween scale = Tween::Scale(t, 2.0f, 1);
  Sequence seq = Sequence::Create().Append(Tween::MoveY(other, 1, 1)).Append(Tween::MoveY(t, 1, 1));
  Tween untouched = Tween::MoveX(other, 10, 1);
  Tween onChild = Tween::MoveX(child, 10, 1);
  Tween value = Tween::To(
      t, [] { return 0.0f; }, [](float) {}, 1.0f, 1);
  Frames(1);
  EXPECT_TRUE(Tween::IsTweening(t));

  EXPECT_EQ(Tween::Kill(t), 4);
  EXPECT_FALSE(move.isActive() || scale.isActive() || seq.isActive() || value.isActive());
  EXPECT_FALSE(Tween::IsTweening(t));
  EXPECT_TRUE(untouched.isActive());
  // A game object stands for the tweens on its own components, not on its children's.
  EXPECT_EQ(Tween::Kill(other->gameObject(), true), 1);
  EXPECT_EQ(other->position().x, 10);
  EXPECT_TRUE(onChild.isActive());
  EXPECT_EQ(Tween::Kill(nullptr), 0);
}

TEST_F(TweenControlTest, DestroyedTargetKillsTheTweenQuietly) {
  Transform* t = MakeTransform();
  struct Panel : Component {
    float y = 0;
  };
  Panel* panel = GameObject::Create("Panel")->AddComponent<Panel>();
  int calls = 0;
  int sets = 0;
  Tween move = Tween::MoveX(t, 10, 1).OnComplete([&] { ++calls; });
  Tween paused = Tween::MoveY(t, 10, 1).Pause();
  Tween::To(
      panel, [panel] { return panel->y; },
      [panel, &sets](float y) {
        panel->y = y;  // touching a destroyed panel would be a use after free
        ++sets;
      },
      100.0f, 1)
      .OnComplete([&] { ++calls; });
  Frames(10);
  Object::Destroy(t->gameObject());
  Object::Destroy(panel->gameObject());
  Frames(1);  // destroyed at this frame's flush, after the tween step
  const int setsBefore = sets;
  Frames(60);
  EXPECT_EQ(sets, setsBefore);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(move.isActive() || paused.isActive());
  EXPECT_EQ(System().activeCount(), 0);
}

// Records the x it sees at each point of the frame, and starts tweens from its per-frame hook.
class Watcher : public Behaviour {
 public:
  Transform* target = nullptr;
  std::vector<float> inUpdate;
  std::vector<float> inLate;
  bool startInUpdate = false;
  void Update() override {
    inUpdate.push_back(target->position().x);
    if (startInUpdate) {
      startInUpdate = false;
      Tween::MoveX(target, 10, 1).SetEase(Ease::Linear);
    }
  }
  void LateUpdate() override { inLate.push_back(target->position().x); }
};

TEST_F(TweenControlTest, TweensAdvanceAfterUpdateAndBeforeLateUpdate) {
  Transform* t = MakeTransform();
  Watcher* w = GameObject::Create("Watcher")->AddComponent<Watcher>();
  w->target = t;
  w->startInUpdate = true;
  Frames(2);
  // Started in Update of frame 1, it moves in that same frame; LateUpdate sees the new value.
  ASSERT_EQ(w->inUpdate.size(), 2u);
  EXPECT_EQ(w->inUpdate[0], 0);
  EXPECT_NEAR(w->inLate[0], 10.0f / 60, 1e-4f);
  EXPECT_FLOAT_EQ(w->inUpdate[1], w->inLate[0]);
  EXPECT_NEAR(w->inLate[1], 20.0f / 60, 1e-4f);
}

TEST_F(TweenControlTest, TweensMadeInACallbackStartOnTheNextFrameFromTheCurrentValue) {
  Transform* t = MakeTransform();
  Tween second;
  Tween::MoveX(t, 10, 1).SetEase(Ease::Linear).OnComplete([&] {
    Tween::Kill(t);  // the finished tween is already gone; the new one comes after
    second = Tween::MoveX(t, 20, 1).SetEase(Ease::Linear);
  });
  Frames(60);
  EXPECT_EQ(t->position().x, 10);
  EXPECT_TRUE(second.isActive());
  Frames(30);
  EXPECT_NEAR(t->position().x, 15, 1e-3f);
  Frames(30);
  EXPECT_EQ(t->position().x, 20);
}

TEST_F(TweenControlTest, KillInsideOwnCallbackAndCompleteInsideCompletionAreHarmless) {
  Transform* t = MakeTransform();
  Tween self;
  int calls = 0;
  self = Tween::MoveX(t, 1, 0.1f).OnComplete([&] {
    ++calls;
    self.Kill(true);
    Tween::Kill(t, true);
  });
  Sequence seq;
  seq = Sequence::Create().AppendCallback([&] { seq.Kill(); }).Append(Tween::MoveY(t, 1, 1));
  Frames(10);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(seq.isActive());
  EXPECT_EQ(t->position().y, 0);
}

TEST_F(TweenControlTest, StaleHandlesNeverReachALaterTweenAndThePoolIsReused) {
  Transform* t = MakeTransform();
  Tween old = Tween::MoveX(t, 1, 0.1f);
  Frames(10);
  ASSERT_FALSE(old.isActive());
  Tween next = Tween::MoveY(t, 1, 1);  // takes the freed record
  old.Kill();
  old.Pause();
  EXPECT_TRUE(next.isPlaying());

  // Steady churn: tweens that end and are replaced every few frames keep the pool at its high mark.
  for (int i = 0; i < 20; ++i) Tween::Scale(MakeTransform("S"), 2.0f, 0.05f);
  Frames(5);
  const size_t high = System().poolSize();
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 20; ++i) Tween::Scale(t, 2.0f, 0.05f);
    Frames(5);
  }
  EXPECT_EQ(System().poolSize(), high);
}

}  // namespace
