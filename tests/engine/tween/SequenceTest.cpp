/*
 * Exercises sequences: chains of tweens, intervals and callbacks that play one after another and
 * can loop as a whole. Each test builds its sequences, steps the engine with Frames at 60 frames
 * per second, so 15 frames are 0.25 s, and then reads transforms, counters and handle state. Steps
 * must be appended before a sequence first runs, since later additions are refused. Callbacks
 * write to the test's locals by reference, so those locals must outlive the frames that can fire
 * them.
 */
#include <string>
#include <vector>

#include "TweenSupport.h"

using namespace engine;
using tween_test::MakeTransform;

namespace {

class SequenceTest : public testing_support::EngineTest {};

TEST_F(SequenceTest, AppendedStepsPlayInOrderAndCallbacksFireWhenReached) {
  Transform* t = MakeTransform();
  std::vector<std::string> events;
  Sequence seq = Sequence::Create()
                     .Append(Tween::MoveX(t, 10, 0.5f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("x"); }))
                     .AppendInterval(0.25f)
                     .AppendCallback([&] { events.push_back("call@" + std::to_string(Time::frameCount())); })
                     .Append(Tween::MoveY(t, 4, 0.5f).SetEase(Ease::Linear))
                     .OnComplete([&] { events.push_back("done@" + std::to_string(Time::frameCount())); });
  // The steps add up to 0.5 + 0.25 + 0 + 0.5 s: a callback takes no time.
  EXPECT_DOUBLE_EQ(seq.duration(), 1.25);

  Frames(15);  // 0.25 s
  EXPECT_NEAR(t->position().x, 5, 1e-3f);
  EXPECT_EQ(t->position().y, 0);
  Frames(30);  // 0.75 s: the interval has just ended
  EXPECT_EQ(t->position().x, 10);
  EXPECT_NEAR(t->position().y, 0, 1e-3f);
  // Entries are pushed as steps are reached, so the vector checks their order too. Frame 45 is
  // 0.75 s, which relies on the frame count being 0 when the test begins.
  EXPECT_EQ(events, (std::vector<std::string>{"x", "call@45"}));
  Frames(15);  // 1.0 s
  EXPECT_NEAR(t->position().y, 2, 1e-3f);
  Frames(15);  // 1.25 s
  EXPECT_EQ(t->position(), (Vector3{10, 4, 0}));
  EXPECT_EQ(events.back(), "done@75");
  EXPECT_FALSE(seq.isActive());
}

TEST_F(SequenceTest, EndlessRestartRewindsToTheStartValuesAfterTheLastStep) {
  // A banner rocket: fly left along X, then jump back to its launch point, forever.
  Transform* t = MakeTransform();
  t->SetLocalPosition({0, 1, 0});
  int laps = 0;
  Sequence seq = Sequence::Create()
                     .Append(Tween::LocalMoveX(t, -10, 1).SetEase(Ease::Linear))
                     .AppendCallback([&] {
                       ++laps;
                       // Only this callback writes z, so the 5 checked after a lap also shows that
                       // the X move leaves the other axes alone.
                       t->SetLocalPosition({0, 1, 5});
                     })
                     .SetLoops(-1);
  Frames(30);
  EXPECT_NEAR(t->localPosition().x, -5, 1e-3f);
  Frames(30);  // end of the first lap
  EXPECT_EQ(laps, 1);
  EXPECT_NEAR(t->localPosition().x, 0, 1e-3f);
  EXPECT_EQ(t->localPosition().z, 5);
  Frames(30);
  EXPECT_NEAR(t->localPosition().x, -5, 1e-3f);
  Frames(180);  // 4.5 s
  // The frames add up to 270, or 4.5 laps: the callback has run at 1, 2, 3 and 4 s, and the fifth
  // lap is half way to -10.
  EXPECT_EQ(laps, 4);
  EXPECT_NEAR(t->localPosition().x, -5, 1e-2f);
  EXPECT_TRUE(seq.isPlaying());
}

TEST_F(SequenceTest, PulseOfTwoScalesLoopsWithEachStepFromWhereThePreviousEnded) {
  Transform* icon = MakeTransform();
  Sequence pulse = Sequence::Create()
                       .Append(Tween::Scale(icon, 1.2f, 0.5f).SetEase(Ease::Linear))
                       .Append(Tween::Scale(icon, 1.0f, 0.5f).SetEase(Ease::Linear))
                       .SetLoops(-1);
  for (int cycle = 0; cycle < 3; ++cycle) {
    Frames(15);
    EXPECT_NEAR(icon->localScale().x, 1.1f, 1e-3f) << cycle;
    Frames(15);
    EXPECT_NEAR(icon->localScale().x, 1.2f, 1e-3f) << cycle;
    // The shrinking step is half done, from 1.2 towards 1.0. Had it taken its start value when the
    // sequence was built, it would run from 1.0 to 1.0 and the next check would read 1.0.
    Frames(15);
    EXPECT_NEAR(icon->localScale().x, 1.1f, 1e-3f) << cycle;
    Frames(15);
    EXPECT_NEAR(icon->localScale().x, 1.0f, 1e-3f) << cycle;
  }
  // The cycles end only near 1, so the scale is set exactly for the comparison below. A pulse that
  // outlived Kill would have grown it to about 1.067 after 10 frames.
  icon->SetLocalScale(Vector3::One());
  pulse.Kill();
  Frames(10);
  EXPECT_EQ(icon->localScale(), Vector3::One());
}

TEST_F(SequenceTest, IncrementalLoopsCarryOnFromTheLastCycle) {
  Transform* t = MakeTransform();
  int done = 0;
  Sequence::Create()
      .Append(Tween::MoveX(t, 2, 1).SetEase(Ease::Linear))
      .Append(Tween::MoveY(t, 1, 1).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Incremental)
      .OnComplete([&] { ++done; });
  Frames(150);  // 2.5 s: second cycle, half way along X
  // A cycle lasts 2 s and adds (2, 1) to the position. In the second, X goes from 2 to 4, so half
  // way is 3, while Y waits at 1 for its turn.
  EXPECT_NEAR(t->position().x, 3, 1e-3f);
  EXPECT_NEAR(t->position().y, 1, 1e-3f);
  Frames(90);
  EXPECT_EQ(t->position(), (Vector3{4, 2, 0}));
  EXPECT_EQ(done, 1);
}

TEST_F(SequenceTest, CallbacksAtTheStartAndNestedCompletionsRunOncePerCycle) {
  Transform* t = MakeTransform();
  int starts = 0;
  int moves = 0;
  int done = 0;
  Sequence::Create()
      .AppendCallback([&] { ++starts; })
      .Append(Tween::MoveX(t, 1, 0.5f).OnComplete([&] { ++moves; }))
      .SetLoops(3)
      .OnComplete([&] { ++done; });
  Frames(1);
  EXPECT_EQ(starts, 1);
  // Three cycles of 0.5 s need 90 frames; the extra ones would expose a callback that fires too
  // often. The tween's own completion counts once per cycle, the sequence's only after the last.
  Frames(120);
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(moves, 3);
  EXPECT_EQ(done, 1);
}

TEST_F(SequenceTest, PausedSequenceHoldsAnEndlessTurnUntilPlayed) {
  // The try-gun stand: a full turn in 5 s with the default ease, restarting, held until the offer.
  Transform* stand = MakeTransform();
  Sequence spin =
      Sequence::Create().Append(Tween::Rotate(stand, {0, 360, 0}, 5, RotateMode::FastBeyond360).SetLoops(-1)).Pause();
  Frames(120);
  EXPECT_EQ(stand->rotation(), Quaternion::Identity());
  EXPECT_TRUE(spin.isActive());
  EXPECT_FALSE(spin.isPlaying());

  spin.Play();
  Frames(150);  // 2.5 s: out-quad at one half is 3/4 of the turn
  const Vector3 f = stand->forward();
  EXPECT_NEAR(f.x, -1, 1e-3f);  // 270 degrees about up
  EXPECT_NEAR(f.z, 0, 1e-3f);
  Frames(300);  // 7.5 s: the same point of the second turn
  EXPECT_NEAR(stand->forward().x, -1, 1e-3f);
  EXPECT_TRUE(spin.isPlaying());
}

TEST_F(SequenceTest, ATweenCanJoinOnlyOneSequenceBeforeItRuns) {
  LogCapture log;
  Transform* t = MakeTransform();
  Tween running = Tween::MoveX(t, 5, 1);
  Frames(1);
  Sequence late = Sequence::Create().Append(running);
  EXPECT_TRUE(log.Contains("Sequence.Append: the tween has already started or is in a sequence"));
  EXPECT_DOUBLE_EQ(late.duration(), 0);

  Transform* u = MakeTransform("U");
  Tween fresh = Tween::MoveX(u, 5, 1);
  Sequence first = Sequence::Create().Append(fresh);
  Sequence second = Sequence::Create().Append(fresh);
  EXPECT_DOUBLE_EQ(first.duration(), 1);
  EXPECT_DOUBLE_EQ(second.duration(), 0);

  // The sequence drives its tweens: their own controls are ignored.
  fresh.Pause();
  EXPECT_TRUE(log.Contains("Tween: a tween inside a sequence is controlled through its sequence"));
  Frames(30);
  EXPECT_GT(u->position().x, 0);
  EXPECT_TRUE(fresh.isPlaying());

  Frames(1);
  first.AppendInterval(1);
  EXPECT_TRUE(log.Contains("Sequence.AppendInterval: the sequence has already started"));
  EXPECT_DOUBLE_EQ(first.duration(), 1);
}

TEST_F(SequenceTest, SequenceWithADestroyedTargetIsKilledQuietly) {
  Transform* a = MakeTransform("A");
  Transform* b = MakeTransform("B");
  int calls = 0;
  Sequence seq = Sequence::Create()
                     .Append(Tween::MoveX(a, 1, 1))
                     .AppendCallback([&] { ++calls; })
                     .Append(Tween::MoveX(b, 1, 1))
                     .OnComplete([&] { ++calls; });
  Frames(10);
  // The sequence is still in its first step, on a, so b's move has not begun. Losing the target of
  // a later step still ends the whole sequence.
  Object::Destroy(b->gameObject());
  Frames(2);  // freed at the first frame's flush; the sequence notices on the next step
  EXPECT_FALSE(seq.isActive());
  Frames(120);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Engine::GetSystem<TweenSystem>()->activeCount(), 0);
}

TEST_F(SequenceTest, CompletingJumpsToTheEndOfEveryStep) {
  Transform* t = MakeTransform();
  int calls = 0;
  Sequence seq = Sequence::Create()
                     .Append(Tween::MoveX(t, 3, 1))
                     .AppendCallback([&] { ++calls; })
                     .Append(Tween::MoveY(t, 2, 1))
                     .SetLoops(2)
                     .OnComplete([&] { ++calls; });
  Frames(10);
  seq.Complete();
  // The second cycle replays the values of the first because these loops restart; incremental
  // loops would end at (6, 4, 0).
  EXPECT_EQ(t->position(), (Vector3{3, 2, 0}));
  EXPECT_EQ(calls, 3);  // the callback in each of the two cycles, then completion
  EXPECT_FALSE(seq.isActive());
}

}  // namespace
