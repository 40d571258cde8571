#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Animator.h"
#include "engine/render/TrailRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AnimatorTest : public testing_support::EngineTest {
 protected:
  // The gun rig's states: a looping run, a one-shot fire that returns to the run, a one-shot cheer.
  Animator* MakeGunAnimator() {
    GameObject* go = GameObject::Create("GunRoot", nullptr, false);
    auto* a = go->AddComponent<Animator>();
    a->states = {{"GunRun1", 1.0f, true, ""}, {"GunFire", 0.25f, false, "GunRun1"}, {"Joy1", 0.5f, false, ""}};
    a->defaultState = "GunRun1";
    go->SetActive(true);
    return a;
  }
};

TEST_F(AnimatorTest, StatesPlayInGameTimeAndOneShotsMoveOn) {
  Animator* a = MakeGunAnimator();
  EXPECT_EQ(a->currentStateName(), "GunRun1");
  Frames(30);
  EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-3f);
  a->Play("GunFire");
  EXPECT_TRUE(a->IsInState("GunFire"));
  EXPECT_FLOAT_EQ(a->stateTime(), 0.0f);
  Frames(10);
  a->Play("GunFire");  // already firing: carries on
  EXPECT_NEAR(a->stateTime(), 10 / 60.0f, 1e-4f);
  a->Play("GunFire", 0);  // explicitly from the start
  EXPECT_FLOAT_EQ(a->stateTime(), 0.0f);
  Frames(16);  // 0.267 s: past the 0.25 s shot
  EXPECT_EQ(a->currentStateName(), "GunRun1");
  a->Play("Joy1");
  Frames(60);
  EXPECT_EQ(a->currentStateName(), "Joy1");  // nothing follows: it holds its last pose
  EXPECT_FLOAT_EQ(a->normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, SpeedScalesAndSwitchingOffFreezes) {
  Animator* a = MakeGunAnimator();
  a->speed = 2;
  Frames(15);
  EXPECT_NEAR(a->stateTime(), 0.5f, 1e-4f);
  a->SetEnabled(false);
  Frames(30);
  EXPECT_NEAR(a->stateTime(), 0.5f, 1e-4f);
  EXPECT_EQ(a->currentStateName(), "GunRun1");
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndIgnored) {
  Animator* a = MakeGunAnimator();
  LogCapture log;
  a->Play("Dance");
  EXPECT_EQ(a->currentStateName(), "GunRun1");
  EXPECT_TRUE(log.Contains("Animator on GunRoot: no state \"Dance\""));
  // Without authored states any name plays.
  Animator* bare = GameObject::Create("Enemy")->AddComponent<Animator>();
  bare->Play("Walking");
  EXPECT_EQ(bare->currentStateName(), "Walking");
}

TEST_F(AnimatorTest, PlayBeforeActivationWinsAndReactivationStartsOver) {
  GameObject* go = GameObject::Create("Rig", nullptr, false);
  auto* a = go->AddComponent<Animator>();
  a->states = {{"Idle", 1, true, ""}, {"Walking", 1, true, ""}};
  a->defaultState = "Idle";
  a->Play("Walking");  // set by a component that came to life first
  go->SetActive(true);
  EXPECT_EQ(a->currentStateName(), "Walking");
  go->SetActive(false);
  EXPECT_EQ(a->currentStateName(), "Walking");  // frozen while off
  go->SetActive(true);
  EXPECT_EQ(a->currentStateName(), "Idle");  // a pooled object shown again starts over
  a->keepStateOnDisable = true;
  a->Play("Walking");
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(a->currentStateName(), "Walking");
}

class TrailRendererTest : public testing_support::EngineTest {};

TEST_F(TrailRendererTest, KeepsTheLastSecondsOfMovementAndClears) {
  GameObject* go = GameObject::Create("Bullet");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;
  for (int i = 0; i < 60; ++i) {
    go->transform()->SetPosition({0, 0, static_cast<float>(i)});
    Frames(1);
  }
  // Points from the last 0.5 s only (30 frames, give or take the boundary), oldest first.
  EXPECT_GE(trail->positionCount(), 30);
  EXPECT_LE(trail->positionCount(), 31);
  EXPECT_EQ(trail->GetPosition(trail->positionCount() - 1), Vector3(0, 0, 59));
  EXPECT_LT(trail->GetPosition(0).z, trail->GetPosition(1).z);
  Frames(5);  // standing still adds nothing
  EXPECT_LE(trail->positionCount(), 31);

  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  go->transform()->SetPosition({5, 5, 5});
  Frames(1);
  ASSERT_EQ(trail->positionCount(), 1);
  EXPECT_EQ(trail->GetPosition(0), Vector3(5, 5, 5));
}

// The points live in a ring that grows: every phase below leaves the trail holding exactly the latest
// positions in order, also when it grows while wrapped around and when it shrinks to nothing.
TEST_F(TrailRendererTest, KeepsEveryRecentPointInOrderAsItsLengthChanges) {
  GameObject* go = GameObject::Create("Bullet");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->minVertexDistance = 0.5f;
  struct Phase {
    const char* name;
    float time;
    int frames;
    bool moving;
    int minPoints, maxPoints;
  };
  const Phase phases[] = {
      {"fills and wraps at 0.5 s", 0.5f, 90, true, 30, 31},
      {"grows while wrapped to 1.5 s", 1.5f, 120, true, 90, 91},
      {"shrinks back to 0.25 s", 0.25f, 40, true, 15, 16},
      {"standing still leaves only where it stands", 0.25f, 30, false, 1, 1},
      {"starts again from nothing", 0.5f, 45, true, 30, 31},
  };
  int z = 0;
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.name);
    trail->time = p.time;
    for (int i = 0; i < p.frames; ++i) {
      if (p.moving) go->transform()->SetPosition({0, 0, static_cast<float>(++z)});
      Frames(1);
    }
    const int n = trail->positionCount();
    EXPECT_GE(n, p.minPoints);
    EXPECT_LE(n, p.maxPoints);
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(trail->GetPosition(i), Vector3(0, 0, static_cast<float>(z - (n - 1) + i))) << i;
    EXPECT_THROW(trail->GetPosition(n), std::out_of_range);
    EXPECT_THROW(trail->GetPosition(-1), std::out_of_range);
  }
}

TEST_F(TrailRendererTest, ColourGradientEnds) {
  GameObject* go = GameObject::Create("Bullet");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->colorGradient = Gradient(Color(1, 1, 0, 1), Color(1, 0, 0, 0));
  EXPECT_EQ(trail->startColor(), Color(1, 1, 0, 1));
  EXPECT_EQ(trail->endColor(), Color(1, 0, 0, 0));
  EXPECT_EQ(trail->colorGradient.Evaluate(0.5f), Color(1, 0.5f, 0, 0.5f));
  trail->SetEndColor(Color(0, 0, 1, 1));
  EXPECT_EQ(trail->startColor(), Color(1, 1, 0, 1));
  EXPECT_EQ(trail->endColor(), Color(0, 0, 1, 1));
  // Keys out of order, and beyond the last key.
  Gradient g;
  g.keys = {{1, Color(0, 0, 0, 1)}, {0.5f, Color(1, 1, 1, 1)}};
  EXPECT_EQ(g.Evaluate(0.1f), Color(1, 1, 1, 1));
  EXPECT_EQ(g.Evaluate(0.75f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
}

}  // namespace
