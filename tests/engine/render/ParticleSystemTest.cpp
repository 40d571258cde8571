/*
 * Drives particle systems through simulated frames and checks when they emit, how long they count
 * as playing and what becomes of the live particles. MakeBurst builds the same short effect for
 * the tests, which then change single fields, call Play, Stop or Clear and advance the clock with
 * Frames. Many expectations depend on elapsed time at 60 frames a second, so the frame counts, the
 * 1 s duration, the 0.5 s lifetime and the rate of 20 belong together: changing one shifts the
 * others' margins.
 */
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ParticleSystemTest : public testing_support::EngineTest {
 protected:
  // A one-shot effect: 1 s of emission, particles living 0.5 s.
  ParticleSystem* MakeBurst(GameObject* parent = nullptr, bool playOnAwake = false) {
    // The object is created inactive and switched on only after the fields are set, so that
    // activation sees the chosen playOnAwake and not the default.
    GameObject* go = GameObject::Create("Burst", parent ? parent->transform() : nullptr, false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->playOnAwake = playOnAwake;
    ps->duration = 1.0f;
    ps->startLifetime = 0.5f;
    ps->rateOverTime = 20;
    ps->burstCount = 5;
    go->SetActive(true);
    return ps;
  }
  // Adding 0.5 before the cast rounds to the nearest frame, since the cast alone would cut a
  // product such as 47.999 down to 47.
  static int FramesFor(double seconds) { return static_cast<int>(seconds * 60 + 0.5); }
};

TEST_F(ParticleSystemTest, NonLoopingPlayEndsWhenTheLastParticleDies) {
  ParticleSystem* ps = MakeBurst();
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  Frames(1);
  // One frame at 20 particles a second is worth only a third of a particle, so the count is the
  // burst alone.
  EXPECT_EQ(ps->particleCount(), 5);  // the start burst
  // 1 + 48 frames come to about 0.82 s, still inside the 1 s of emission.
  Frames(FramesFor(0.8));
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(ps->isEmitting());
  Frames(FramesFor(0.3));  // 1.1 s: emission over, the last particles still alive
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_GT(ps->particleCount(), 0);
  // Without looping, the time stops at the duration instead of running on with the particles.
  EXPECT_FLOAT_EQ(ps->time(), 1.0f);
  Frames(FramesFor(0.5));  // 1.6 s: every particle has lived its 0.5 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, PlayRestartsFromTheStartEvenWhilePlaying) {
  ParticleSystem* ps = MakeBurst();
  ps->Play();
  Frames(FramesFor(0.9));
  EXPECT_GT(ps->time(), 0.85f);
  const int before = ps->particleCount();
  ps->Play();
  EXPECT_FLOAT_EQ(ps->time(), 0.0f);
  Frames(1);
  // The - 1 leaves room for one older particle reaching the end of its life in this same frame.
  EXPECT_GE(ps->particleCount(), before + 5 - 1);  // a second start burst on top of the live ones
  // 55 frames after the second Play is about 0.92 s, while 1.8 s have passed since the first;
  // emission would be over if the clock had not restarted.
  Frames(FramesFor(0.9));
  EXPECT_TRUE(ps->isEmitting());  // its 1 s counts from the second Play
}

TEST_F(ParticleSystemTest, StopAndClear) {
  ParticleSystem* ps = MakeBurst();
  ps->Play();
  Frames(10);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  const int alive = ps->particleCount();
  EXPECT_GT(alive, 0);
  EXPECT_TRUE(ps->isAlive());  // stopping lets live particles fade out
  Frames(2);
  // Nothing new is emitted after Stop, so the count can only stay or fall.
  EXPECT_LE(ps->particleCount(), alive);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());

  ps->Play();
  Frames(3);
  // The first argument includes the children, the second removes live particles at once instead of
  // letting them fade out.
  ps->Stop(true, true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ActivationPlaysOnAwakeAndDeactivationClears) {
  // With playOnAwake set, the SetActive(true) inside MakeBurst is what starts it; no Play call is
  // needed.
  ParticleSystem* ps = MakeBurst(nullptr, true);
  EXPECT_TRUE(ps->isPlaying());
  Frames(5);
  ps->gameObject()->SetActive(false);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  Frames(5);
  ps->gameObject()->SetActive(true);  // a pooled effect shown again plays from the start
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FLOAT_EQ(ps->time(), 0.0f);
}

TEST_F(ParticleSystemTest, LoopingKeepsPlayingAndTimeScaleZeroFreezesIt) {
  ParticleSystem* ps = MakeBurst();
  ps->loop = true;
  ps->Play();
  Frames(FramesFor(3.0));
  EXPECT_TRUE(ps->isPlaying());
  // After three full cycles the time has wrapped round, so it stays below the duration.
  EXPECT_LT(ps->time(), 1.0f);
  Time::SetTimeScale(0);
  const float t = ps->time();
  const int n = ps->particleCount();
  Frames(30);
  EXPECT_FLOAT_EQ(ps->time(), t);
  EXPECT_EQ(ps->particleCount(), n);
}

TEST_F(ParticleSystemTest, PlayWithChildrenAndStartColour) {
  GameObject* root = GameObject::Create("Effect");
  ParticleSystem* parent = MakeBurst(root);
  ParticleSystem* child = MakeBurst(parent->gameObject());
  child->startColor = Color(1, 0, 0, 1);
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  Frames(1);
  ASSERT_GT(child->particleCount(), 0);
  EXPECT_EQ(child->particles()[0].color, Color(1, 0, 0, 1));
  child->startColor = Color(0, 1, 0, 1);  // only later particles take a new start colour
  // Six frames are 0.1 s, enough for about two more particles at 20 a second. They join at the
  // back, while the burst, well short of 0.5 s old, keeps the front.
  Frames(6);
  EXPECT_EQ(child->particles().front().color, Color(1, 0, 0, 1));
  EXPECT_EQ(child->particles().back().color, Color(0, 1, 0, 1));
  // Passing false leaves the children out, so the child plays on.
  parent->Stop(false);
  EXPECT_FALSE(parent->isPlaying());
  EXPECT_TRUE(child->isPlaying());
}

TEST_F(ParticleSystemTest, WithChildrenReachesActiveSystemsAtEveryDepthOnly) {
  GameObject* root = GameObject::Create("Effect");
  ParticleSystem* top = MakeBurst(root);
  ParticleSystem* child = MakeBurst(top->gameObject());
  ParticleSystem* grandchild = MakeBurst(child->gameObject());
  ParticleSystem* hidden = MakeBurst(top->gameObject());
  // Inactive systems are skipped when a call spreads to the children.
  hidden->gameObject()->SetActive(false);
  top->Play();
  for (ParticleSystem* p : {top, child, grandchild}) EXPECT_TRUE(p->isPlaying());
  EXPECT_FALSE(hidden->isPlaying());
  Frames(3);
  top->Stop(true, true);
  for (ParticleSystem* p : {top, child, grandchild}) {
    EXPECT_FALSE(p->isEmitting());
    EXPECT_EQ(p->particleCount(), 0);
  }
  top->Play();
  Frames(3);
  top->Clear();
  for (ParticleSystem* p : {top, child, grandchild}) {
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_TRUE(p->isEmitting()) << "clearing keeps it playing";
  }
}

TEST_F(ParticleSystemTest, ParticlesMoveOutwardWithinTheCone) {
  ParticleSystem* ps = MakeBurst();
  ps->transform()->SetPosition({0, 10, 0});
  ps->transform()->SetEulerAngles({-90, 0, 0});  // forward points up
  ps->shapeAngle = 30;
  ps->burstCount = 50;
  ps->maxParticles = 40;
  ps->Play();
  Frames(2);                           // emitted on the first step, moved on the second
  ASSERT_EQ(ps->particleCount(), 40);  // capped
  for (const Particle& p : ps->particles()) {
    Vector3 d = (p.position - Vector3(0, 10, 0)).Normalized();
    // The y of a unit vector is the cosine of its angle to the upward axis, so a particle within
    // 30 degrees has y of at least 0.866. The small allowance covers rounding.
    EXPECT_GE(d.y, std::cos(30 * kDeg2Rad) - 1e-3f);
  }
}

}  // namespace
