/*
 * Exercises single tweens: easing, delays, loops, rotation modes, paths, time scale, bad arguments
 * and engine shutdown. A test starts tweens on fresh transforms or plain variables, steps the
 * engine with Frames at 60 frames per second, and compares the driven value with one worked out by
 * hand. Most moves use a linear ease and last 1 s, so 30 frames land half way. Checks in
 * mid-flight allow a small tolerance, while the end of a move is often compared exactly because
 * the tween lands on its end value.
 */
#include <string>
#include <vector>

#include "TweenSupport.h"

using namespace engine;
using tween_test::AngleAboutZ;
using tween_test::AngleStep;
using tween_test::MakeTransform;

namespace {

class TweenTest : public testing_support::EngineTest {};

struct EaseCase {
  Ease ease;
  int frame;
  float expected;  // x of a move from 0 to 10 over 1 s, after `frame` frames at 60 fps
};

class TweenEaseTest : public TweenTest, public testing::WithParamInterface<EaseCase> {};

std::string EaseCaseName(const testing::TestParamInfo<EaseCase>& info) {
  // Indexed by the numeric value of the ease, so the order must match the enum, and a case with a
  // further ease needs its name added here or the lookup reads past the array. Ease and frame
  // together keep the names unique, as in Linear_frame15.
  static const char* const kNames[] = {"Linear", "OutQuad", "OutSine"};
  return std::string(kNames[static_cast<int>(info.param.ease)]) + "_frame" + std::to_string(info.param.frame);
}

// Hand-computed: linear t, out-quad t(2 - t), out-sine sin(t pi / 2), at t = 1/4, 1/2, 3/4, 1.
INSTANTIATE_TEST_SUITE_P(Table, TweenEaseTest,
                         testing::Values(EaseCase{Ease::Linear, 15, 2.5f}, EaseCase{Ease::Linear, 30, 5.0f},
                                         EaseCase{Ease::Linear, 45, 7.5f}, EaseCase{Ease::Linear, 60, 10.0f},
                                         EaseCase{Ease::OutQuad, 15, 4.375f}, EaseCase{Ease::OutQuad, 30, 7.5f},
                                         EaseCase{Ease::OutQuad, 45, 9.375f}, EaseCase{Ease::OutQuad, 60, 10.0f},
                                         EaseCase{Ease::OutSine, 15, 3.826834f}, EaseCase{Ease::OutSine, 30, 7.071068f},
                                         EaseCase{Ease::OutSine, 45, 9.238795f}, EaseCase{Ease::OutSine, 60, 10.0f}),
                         EaseCaseName);

TEST_P(TweenEaseTest, MoveFollowsTheEaseFrameByFrame) {
  const EaseCase c = GetParam();
  Transform* t = MakeTransform();
  // With out-quad at frame 15, t is 0.25 and the eased part is 0.25 * 1.75 = 0.4375, so x is
  // 4.375.
  Tween::Move(t, {10, 0, 0}, 1.0f).SetEase(c.ease);
  Frames(c.frame);
  EXPECT_NEAR(t->position().x, c.expected, 1e-3f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheTweenEndsOnItsLastFrame) {
  Transform* t = MakeTransform();
  int completions = 0;
  Tween tw = Tween::Move(t, {10, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  Frames(30);
  EXPECT_NEAR(t->position().x, 7.5f, 1e-3f);
  // Frame 59 is the last one before the end: the tween must still be playing here, and the single
  // frame after it must both land on the target and fire the completion.
  Frames(29);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(tw.isPlaying());
  Frames(1);
  EXPECT_EQ(t->position(), (Vector3{10, 0, 0}));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tw.isActive());
  Frames(10);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EachKindDrivesItsOwnValue) {
  Transform* parent = MakeTransform("Parent");
  // The offset of 100 separates world from local values. The world move runs from 100 to 110, so
  // its local x reads 5 half way, while the local move keeps a world x of 100.
  parent->SetPosition({100, 0, 0});
  Transform* world = MakeTransform("World", parent);
  Transform* local = MakeTransform("Local", parent);
  Transform* axis = MakeTransform("Axis", parent);
  Transform* localAxis = MakeTransform("LocalAxis", parent);
  Transform* scaled = MakeTransform("Scaled");
  axis->SetLocalPosition({1, 2, 3});
  localAxis->SetLocalPosition({1, 2, 3});
  float value = 4;
  Vector2 anchored{0, -200};

  Tween::Move(world, {110, 0, 0}, 1).SetEase(Ease::Linear);
  Tween::LocalMove(local, {0, 10, 0}, 1).SetEase(Ease::Linear);
  Tween::MoveY(axis, 12, 1).SetEase(Ease::Linear);
  Tween::LocalMoveZ(localAxis, 13, 1).SetEase(Ease::Linear);
  Tween::Scale(scaled, 3.0f, 1).SetEase(Ease::Linear);
  // A value tween needs no target object: it reads its start through the getter and writes through
  // the setter, here going from 4 to 8 with 6 half way.
  Tween::To(
      nullptr, [&] { return value; }, [&](float v) { value = v; }, 8.0f, 1)
      .SetEase(Ease::Linear);
  Tween::To(
      nullptr, [&] { return anchored; }, [&](Vector2 v) { anchored = v; }, Vector2{0, 200}, 1)
      .SetEase(Ease::Linear);
  Frames(30);

  EXPECT_NEAR(world->position().x, 105, 1e-3f);
  EXPECT_NEAR(world->localPosition().x, 5, 1e-3f);
  EXPECT_NEAR(local->localPosition().y, 5, 1e-3f);
  EXPECT_NEAR(local->position().x, 100, 1e-3f);
  EXPECT_NEAR(axis->position().y, 7, 1e-3f);  // from 2 to 12; x and z left alone
  EXPECT_NEAR(axis->position().x, 101, 1e-3f);
  EXPECT_NEAR(axis->position().z, 3, 1e-3f);
  EXPECT_NEAR(localAxis->localPosition().z, 8, 1e-3f);
  EXPECT_NEAR(localAxis->localPosition().y, 2, 1e-3f);
  EXPECT_NEAR(scaled->localScale().y, 2, 1e-3f);
  EXPECT_NEAR(value, 6, 1e-3f);
  EXPECT_NEAR(anchored.y, 0, 1e-2f);
  EXPECT_NEAR(anchored.x, 0, 1e-6f);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheTweenFirstRunsAfterItsDelay) {
  Transform* t = MakeTransform();
  Tween::MoveX(t, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  Frames(29);
  EXPECT_EQ(t->position().x, 0);
  t->SetPosition({4, 0, 0});  // moved during the delay: the tween starts from here
  Frames(31);
  // Frame 60 is 1 s, of which 0.5 s was delay, so the move is half done: 4 + 6 * 0.5 = 7. A start
  // value taken at creation would give 5.
  EXPECT_NEAR(t->position().x, 7, 1e-3f);
  Frames(30);
  EXPECT_EQ(t->position().x, 10);
}

TEST_F(TweenTest, RotateBeyond360SpinsTheWholeWay) {
  Transform* t = MakeTransform();
  Tween::LocalRotate(t, {0, 0, 720}, 2, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  float turned = 0;
  float last = AngleAboutZ(t);
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    const float now = AngleAboutZ(t);
    // The angle is only known within one turn, so the spin is measured as a sum of small steps. At
    // 360 degrees per second a frame turns 6 degrees, far below the 180 at which a step's
    // direction becomes ambiguous.
    const float step = AngleStep(last, now);
    EXPECT_GT(step, 0) << "frame " << i;
    turned += step;
    last = now;
    if (i == 14) {
      EXPECT_NEAR(now, 90, 0.05f);  // a quarter second: 90 degrees
    }
  }
  EXPECT_NEAR(turned, 720, 0.1f);
}

TEST_F(TweenTest, RotateFastTakesTheShortWay) {
  Transform* t = MakeTransform();
  // 270 degrees is the same orientation as -90, so the short way runs backwards and passes -45 at
  // half time.
  Tween::Rotate(t, {0, 0, 270}, 1).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(AngleAboutZ(t), -45, 0.05f);
  Frames(30);
  EXPECT_NEAR(AngleAboutZ(t), -90, 0.05f);

  // Incremental cycles of a short-way turn keep turning the same way.
  Transform* u = MakeTransform("U");
  Tween::Rotate(u, {0, 90, 0}, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
  Frames(150);  // half way through the third quarter turn: 225 degrees about up
  // Forward after a turn of a about up is (sin a, 0, cos a); at 225 degrees both parts are
  // -sqrt(0.5).
  EXPECT_NEAR(u->forward().x, -std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(u->forward().z, -std::sqrt(0.5f), 1e-3f);
  Frames(30);
  EXPECT_NEAR(u->forward().x, -1, 1e-3f);
}

TEST_F(TweenTest, IncrementalRotationKeepsTurningFromCycleToCycle) {
  Transform* t = MakeTransform();
  // The rocket spin: to (0, 0, 360) beyond 360, endless, incremental.
  Tween spin = Tween::LocalRotate(t, {0, 0, 360}, 1, RotateMode::FastBeyond360)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, LoopType::Incremental);
  // A full turn ends in the orientation it began with, so the final rotation alone could not tell
  // 2.5 turns from half a turn.
  float turned = 0;
  float last = AngleAboutZ(t);
  for (int i = 0; i < 150; ++i) {
    Frames(1);
    const float now = AngleAboutZ(t);
    turned += AngleStep(last, now);
    last = now;
  }
  EXPECT_NEAR(turned, 900, 0.2f);  // 2.5 turns in 2.5 s
  EXPECT_TRUE(spin.isPlaying());
}

TEST_F(TweenTest, MoveLoopsRestartOrAddTheirChange) {
  Transform* restart = MakeTransform("Restart");
  Transform* incremental = MakeTransform("Incremental");
  Transform* endless = MakeTransform("Endless");
  int restartDone = 0;
  Tween::MoveX(restart, 10, 1).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++restartDone; });
  Tween::MoveX(incremental, 10, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
  Tween forever = Tween::MoveX(endless, 10, 1).SetEase(Ease::Linear).SetLoops(-1);

  Frames(90);  // 1.5 s: middle of the second cycle
  EXPECT_NEAR(restart->position().x, 5, 1e-3f);
  // The second cycle starts from 10 instead of 0, so its middle is 10 + 5. After three cycles the
  // total is 30, where the restarting move is back at 10.
  EXPECT_NEAR(incremental->position().x, 15, 1e-3f);
  Frames(90);  // 3 s: all three cycles played
  EXPECT_EQ(restart->position().x, 10);
  EXPECT_EQ(incremental->position().x, 30);
  EXPECT_EQ(restartDone, 1);
  Frames(450);  // 10.5 s
  EXPECT_NEAR(endless->position().x, 5, 1e-2f);
  EXPECT_TRUE(forever.isActive());
}

TEST_F(TweenTest, PathPassesThroughItsPointsAtConstantSpeedAndEndsOnTheLast) {
  Transform* t = MakeTransform();
  t->SetPosition({0, 1, 0});
  const std::vector<Vector3> points{{2, 4, 0}, {4, 1, 1}, {6, 4, 2}, {8, 1, 0}};
  Tween path = Tween::Path(t, points, 2).SetEase(Ease::Linear);

  // The transform's own position is the first point of the path. With it the trace holds 121
  // points, which give 120 steps.
  std::vector<Vector3> trace{t->position()};
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    trace.push_back(t->position());
  }
  EXPECT_EQ(trace.back(), points.back());
  EXPECT_FALSE(path.isActive());

  float length = 0;
  for (size_t i = 1; i < trace.size(); ++i) length += Vector3::Distance(trace[i - 1], trace[i]);
  // At constant speed each frame covers the same share of the length. The comparison below allows
  // 10 percent, as straight distances between trace points cut the bends slightly short.
  const float perFrame = length / 120;
  for (size_t i = 1; i < trace.size(); ++i)
    EXPECT_NEAR(Vector3::Distance(trace[i - 1], trace[i]), perFrame, perFrame * 0.1f) << "frame " << i;
  for (const Vector3& p : points) {
    float nearest = 1e9f;
    for (const Vector3& q : trace) nearest = std::min(nearest, Vector3::Distance(p, q));
    // Trace points lie about one step apart, so a path that goes through p leaves one of them
    // within half a step of it. The extra 0.01 is slack for rounding.
    EXPECT_LT(nearest, perFrame * 0.51f) << p.x;
  }
}

TEST_F(TweenTest, PathSamplesTenPointsPerSegmentWithTheKnotsExact) {
  TweenPath path;
  const std::vector<Vector3> points{{1, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};  // a repeat is dropped
  path.Build({0, 0, 0}, points);
  // The start and the three distinct points make 4 knots and 3 segments: 3 * 10 samples plus the
  // first one. Knots therefore sit at every tenth index.
  ASSERT_EQ(path.samples().size(), 31u);
  EXPECT_EQ(path.samples()[0], (Vector3{0, 0, 0}));
  EXPECT_EQ(path.samples()[10], (Vector3{1, 0, 0}));
  EXPECT_EQ(path.samples()[20], (Vector3{2, 1, 0}));
  EXPECT_EQ(path.samples()[30], (Vector3{3, 0, 0}));
  // Distances outside the path are clamped to its two ends.
  EXPECT_EQ(path.PointAt(-1), (Vector3{0, 0, 0}));
  EXPECT_EQ(path.PointAt(path.length() + 1), (Vector3{3, 0, 0}));
  // The curve bulges past the straight legs between knots, so it is longer than the polyline of knots.
  EXPECT_GT(path.length(), 1 + 2 * std::sqrt(2.0f));
}

TEST_F(TweenTest, GameTimeScaleIsHonoured) {
  Transform* half = MakeTransform("Half");
  Tween::MoveX(half, 10, 1).SetEase(Ease::Linear);
  Time::SetTimeScale(0.5f);
  Frames(60);
  EXPECT_NEAR(half->position().x, 5, 1e-3f);
  // A scale of 0 freezes the tween where it is without ending it, so the half that remains takes
  // just 30 frames once the scale is 1 again.
  Time::SetTimeScale(0);
  Frames(60);
  EXPECT_NEAR(half->position().x, 5, 1e-3f);
  Time::SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(half->position().x, 10);
}

TEST_F(TweenTest, BadArgumentsGiveAnEmptyHandleAndAnError) {
  // The capture must exist before the calls whose errors it is asked about.
  LogCapture log;
  Tween none = Tween::Move(nullptr, {1, 0, 0}, 1);
  EXPECT_FALSE(none.isActive());
  EXPECT_TRUE(log.Contains("Tween.Move: no target"));
  EXPECT_FALSE(Tween::Path(MakeTransform(), {}, 1).isActive());
  EXPECT_TRUE(log.Contains("Tween.Path: no points"));
  none.SetEase(Ease::Linear).SetLoops(2).Pause().Play().Kill(true);  // calls on an empty handle do nothing

  Transform* t = MakeTransform();
  Tween::MoveX(t, 10, -1);  // a negative duration is an instant tween
  Frames(1);
  EXPECT_EQ(t->position().x, 10);
}

TEST_F(TweenTest, EngineShutdownLeavesHandlesInert) {
  Transform* t = MakeTransform();
  Tween tw = Tween::MoveX(t, 10, 1);
  // Shows that the system was running, so the handle going inactive below is due to the shutdown.
  ASSERT_NE(Engine::GetSystem<TweenSystem>(), nullptr);
  Engine::Shutdown();
  EXPECT_FALSE(tw.isActive());
  tw.Kill();
  LogCapture log;
  // With no engine running, Create logs an error and returns an inactive handle instead of
  // failing.
  EXPECT_FALSE(Sequence::Create().isActive());
  EXPECT_TRUE(log.Contains("Sequence.Create: the engine is not initialised"));
  Engine::Init({});
  SceneManager::CreateScene("Again");
  EXPECT_FALSE(tw.isActive());  // a new run never revives an old handle
}

}  // namespace
