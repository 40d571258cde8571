// Balloon rockets: reuse of idle rockets, the two legs of a flight, the turn-rate bound, pops by
// bullets, the loss on reaching the player's box, pause and hiding them all. Driven in the whole main
// scene so that the game controller, the player's box and the pop effects are the real ones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/BalloonFX.h"
#include "game/combat/BalloonRocket.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"
#include "game/services/RecordingAnalytics.h"
#include "game/settings/Vibration.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

constexpr Vector3 kLaunchFrom{0, 20, -60};

float AngleBetween(Vector3 a, Vector3 b) {
  const float c = Vector3::Dot(a.Normalized(), b.Normalized());
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
}

class RocketTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    analytics.Install();
    Vibration::SetVibrator([](int64_t) {});
    Random::InitState(7);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    GameObject* holder = GameObject::Find("RocketManager");
    ASSERT_TRUE(holder);
    rockets = holder->GetComponent<RocketManager>();
    ASSERT_TRUE(rockets);
    rockets->rocketTemplates = {Resources::Load<Template>("Rockets/BalloonRocket1"),
                                Resources::Load<Template>("Rockets/BalloonRocket2")};
    ASSERT_TRUE(rockets->rocketTemplates[0] && rockets->rocketTemplates[1]);
    skin = Resources::Load<Material>("Materials/Combat/BalloonRocket2");
    ASSERT_TRUE(skin);
    Frames(1);
  }
  static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  BalloonRocket* Launch(int mulFactor = 1, Vector3 from = kLaunchFrom) {
    return rockets->LaunchRocket(mulFactor, from, skin);
  }
  int EffectsShowing() const {
    int n = 0;
    for (auto& fx : BalloonEffectManager::instance->balloonFxes()) n += fx && !fx->CanUse();
    return n;
  }
  // A body named like a bullet, dropped on the rocket.
  GameObject* BulletAt(Vector3 where) {
    GameObject* bullet = GameObject::Create("Bullet(Clone)");
    bullet->transform()->SetPosition(where);
    auto* body = bullet->AddComponent<Rigidbody>();
    body->useGravity = false;
    bullet->AddComponent<SphereCollider>()->radius = 0.2f;
    return bullet;
  }

  testing_support::RecordingAnalytics analytics;
  Manager* manager = nullptr;
  RocketManager* rockets = nullptr;
  std::shared_ptr<Material> skin;
};

TEST_F(RocketTest, IdleRocketsAreReusedAndTheListOnlyGrows) {
  BalloonRocket* first = Launch(1);
  BalloonRocket* second = Launch(1);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(rockets->rocketListIngame().size(), 2u);
  EXPECT_EQ(first->transform()->parent(), rockets->transform());
  for (auto* r : {first, second}) {
    EXPECT_FALSE(r->canUse);
    for (MeshRenderer* mesh : r->gameObject()->GetComponentsInChildren<MeshRenderer>(true))
      EXPECT_EQ(mesh->sharedMaterial(), skin);
  }
  Frames(1);
  // The pop colour is the worn skin's emission colour, read on the first frame.
  EXPECT_EQ(first->effColor, skin->GetColor("_EmissionColor"));

  // The heading is fixed when a rocket is made: a later launch mirrored the other way keeps it.
  const Quaternion heading = first->origin_rotate;
  const int factor = first->yFactor;
  first->Hide();
  EXPECT_TRUE(first->canUse);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  BalloonRocket* again = Launch(-1, {5, 5, -50});
  EXPECT_EQ(again, first);
  EXPECT_EQ(rockets->rocketListIngame().size(), 2u);
  EXPECT_EQ(again->yFactor, -factor);
  EXPECT_EQ(again->origin_rotate, heading);
  EXPECT_EQ(again->transform()->position(), Vector3(5, 5, -50));
  EXPECT_TRUE(again->gameObject()->activeSelf());

  // With none idle a new one is made.
  EXPECT_NE(Launch(1), nullptr);
  EXPECT_EQ(rockets->rocketListIngame().size(), 3u);
}

TEST_F(RocketTest, ANewRocketsHeadingIsItsTemplateRotationMirroredByItsFactor) {
  for (int mul : {1, -1}) {
    SCOPED_TRACE(mul);
    rockets->HideAllRocket();
    // Make a fresh one by keeping every existing one busy.
    for (auto& r : rockets->rocketListIngame()) r->canUse = false;
    BalloonRocket* r = rockets->GetRocket(mul, skin);
    ASSERT_TRUE(r);
    const int authored = r->yFactor / mul;
    EXPECT_TRUE(authored == 1 || authored == -1);
    Quaternion expected = r->transform()->rotation();
    expected.y *= static_cast<float>(r->yFactor);
    EXPECT_EQ(r->origin_rotate, expected);
  }
}

TEST_F(RocketTest, TheFirstLegDartsToTheSkyThenTheRocketHomesSlowlyOnWhereTheBoxWas) {
  for (int i = 0; i < 40; ++i) {
    const Vector3 p = BalloonRocket::RandomSkyPoint();
    EXPECT_TRUE(p.x >= -180 && p.x <= 179 && p.y >= 0 && p.y <= 89 && p.z >= -180 && p.z <= -91) << p.x << p.y << p.z;
    EXPECT_EQ(p.x, std::floor(p.x));
  }

  Transform* box = manager->BoxPlayer->transform();
  Seconds(3);  // some way into the fight
  BalloonRocket* r = Launch(1);
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->_flySpeed, 4.0f);
  const Vector3 sky = r->_targetPosition;
  EXPECT_LE(sky.z, -91);

  double switchedAt = -1;
  const double start = Time::time();
  Vector3 last = r->transform()->position();
  Vector3 lastForward = r->transform()->forward();
  for (int frame = 0; frame < 180; ++frame) {
    Frames(1);
    const float dt = Time::deltaTime();
    const Vector3 now = r->transform()->position();
    const float speed = Vector3::Distance(now, last) / dt;
    bool switchFrame = false;
    if (switchedAt < 0 && r->_flySpeed == 1.5f) {
      switchFrame = true;
      switchedAt = Time::time() - start;
      EXPECT_EQ(r->_targetPosition, box->position());
      box->SetPosition(box->position() + Vector3(3, 0, 0));  // the target was read once
    }
    // The frame of the switch may still have moved at the first leg's speed.
    if (!switchFrame) {
      EXPECT_NEAR(speed, switchedAt < 0 ? 4.0f : 1.5f, 0.05f) << "frame " << frame;
    }
    EXPECT_LE(AngleBetween(lastForward, r->transform()->forward()), 3.0f * dt + 1e-3f) << "frame " << frame;
    last = now;
    lastForward = r->transform()->forward();
  }
  ASSERT_GT(switchedAt, 0);
  EXPECT_GE(switchedAt, 0.375 - 1e-6);
  EXPECT_LE(switchedAt, 0.5 + 1.0 / 60 + 1e-6);
  EXPECT_NE(r->_targetPosition, box->position());
  // Homing: now heading roughly at the old box position.
  EXPECT_LT(AngleBetween(r->transform()->forward(), r->_targetPosition - r->transform()->position()), 0.1f);
}

TEST_F(RocketTest, RotateTowardsIsBoundedAndKeepsLength) {
  struct Case {
    const char* what;
    Vector3 from, to;
    float max, expectAngle;
  };
  for (const Case& c : {Case{"small turn reaches", {0, 0, 2}, {0, 1, 10}, 0.5f, 0.0f},
                        Case{"large turn is capped", {0, 0, 1}, {1, 0, 0}, 0.05f, 3.14159265f / 2 - 0.05f},
                        Case{"straight behind", {0, 0, 1}, {0, 0, -1}, 0.1f, 3.14159265f - 0.1f},
                        Case{"no target direction", {0, 0, 1}, {0, 0, 0}, 1.0f, 0.0f}}) {
    SCOPED_TRACE(c.what);
    const Vector3 out = BalloonRocket::RotateTowards(c.from, c.to, c.max);
    EXPECT_NEAR(out.Magnitude(), c.from.Magnitude(), 1e-4f);
    EXPECT_LE(AngleBetween(c.from, out), c.max + 1e-4f);
    if (c.to.SqrMagnitude() > 0) {
      EXPECT_NEAR(AngleBetween(out, c.to), c.expectAngle, 1e-3f);
    }
  }
}

TEST_F(RocketTest, ABulletPopsTheRocketInItsColourAndTheRocketIsReused) {
  BalloonRocket* r = Launch(1);
  ASSERT_TRUE(r);
  Frames(2);
  const int before = EffectsShowing();
  LogCapture log;
  const Vector3 where = r->transform()->position();
  BulletAt(where);
  Frames(3);
  EXPECT_TRUE(log.Contains("rocket collision"));
  EXPECT_TRUE(r->canUse);
  EXPECT_FALSE(r->gameObject()->activeSelf());
  EXPECT_FALSE(manager->is_reseting_level);
  ASSERT_EQ(EffectsShowing(), before + 1);
  BalloonFX* fx = BalloonEffectManager::instance->balloonFxes().back().Get();
  EXPECT_EQ(fx->Hit->startColor, skin->GetColor("_EmissionColor"));
  EXPECT_LT(Vector3::Distance(fx->transform()->position(), where), 0.5f);
  EXPECT_EQ(Launch(1), r);
}

TEST_F(RocketTest, ARocketReachingThePlayersBoxLosesTheLevelAtOnce) {
  Transform* box = manager->BoxPlayer->transform();
  BalloonRocket* r = Launch(1, box->position() + Vector3(0, 3, -4));
  ASSERT_TRUE(r);
  ASSERT_FALSE(manager->is_reseting_level);
  const int before = EffectsShowing();
  LogCapture log;
  r->transform()->SetPosition(box->position() + Vector3(0, 3, 0));
  Frames(2);
  EXPECT_TRUE(log.Contains("rocket x player"));
  EXPECT_TRUE(manager->is_reseting_level);
  EXPECT_TRUE(r->canUse);
  EXPECT_FALSE(r->gameObject()->activeSelf());
  EXPECT_EQ(EffectsShowing(), before + 1);
}

// A rocket reads as one: its templates give it a glow, an exhaust with a smoke trail and a red
// warning blink as it launches, none of them meshes, so the boss's skin (on every mesh) leaves them
// be. A second launch blinks again, and its trail starts where it starts.
TEST_F(RocketTest, ARocketGlowsTrailsSmokeAndBlinksAWarningAsItLaunches) {
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t);
    rockets->rocketTemplates = {rockets->rocketTemplates[static_cast<size_t>(t)]};
    rockets->HideAllRocket();
    for (auto& r : rockets->rocketListIngame()) r->canUse = false;  // a fresh one of this template
    BalloonRocket* r = Launch(1);
    ASSERT_TRUE(r);
    auto part = [r](const char* name) -> GameObject* {
      Transform* found = r->transform()->Find(name);
      return found ? found->gameObject() : nullptr;
    };
    ParticleSystem* warning = part("Warning") ? part("Warning")->GetComponent<ParticleSystem>() : nullptr;
    ParticleSystem* glow = part("Glow") ? part("Glow")->GetComponent<ParticleSystem>() : nullptr;
    ParticleSystem* exhaust = part("Exhaust") ? part("Exhaust")->GetComponent<ParticleSystem>() : nullptr;
    TrailRenderer* trail = part("Exhaust") ? part("Exhaust")->GetComponent<TrailRenderer>() : nullptr;
    ASSERT_TRUE(warning && glow && exhaust && trail);
    for (MeshRenderer* mesh : r->gameObject()->GetComponentsInChildren<MeshRenderer>(true))
      EXPECT_EQ(mesh->sharedMaterial(), skin);
    Frames(3);
    EXPECT_GT(warning->particleCount(), 0);
    EXPECT_GT(glow->particleCount(), 0);
    EXPECT_GT(exhaust->particleCount(), 0);
    // The warning is for the launch only; the glow and the smoke go on.
    Seconds(1.2);
    EXPECT_FALSE(warning->isPlaying());
    EXPECT_TRUE(glow->isPlaying());
    EXPECT_GT(trail->positionCount(), 1);

    // Shot down and launched again far away: the old smoke does not streak across to the new start.
    r->Hide();
    const Vector3 far = kLaunchFrom + Vector3(30, 0, 0);
    ASSERT_EQ(Launch(1, far), r);
    Frames(1);
    EXPECT_TRUE(warning->isPlaying());
    for (int i = 0; i < trail->positionCount(); ++i)
      EXPECT_LT(Vector3::Distance(trail->GetPosition(i), far), 2.0f) << i;
  }
}

TEST_F(RocketTest, WhilePausedRocketsHoldStillButKeepSpinning) {
  BalloonRocket* r = Launch(1);
  ASSERT_TRUE(r && r->rocketObject);
  Frames(2);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  EXPECT_TRUE(r->pause);
  const Vector3 pos = r->transform()->position();
  const Quaternion rot = r->transform()->rotation();
  const Quaternion spin = r->rocketObject->transform()->localRotation();
  Seconds(1);
  EXPECT_EQ(r->transform()->position(), pos);
  EXPECT_EQ(r->transform()->rotation(), rot);
  EXPECT_NE(r->rocketObject->transform()->localRotation(), spin);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  Frames(2);
  EXPECT_NE(r->transform()->position(), pos);

  // Hidden rockets stop listening.
  r->Hide();
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  EXPECT_FALSE(r->pause);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
}

TEST_F(RocketTest, ARocketLaunchedDuringAPauseHoldsStillUntilItEnds) {
  // Hidden rockets miss the pause: they must take it from the game when they come back.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  BalloonRocket* r = Launch(1);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->pause);
  const Vector3 pos = r->transform()->position();
  Seconds(1);
  EXPECT_EQ(r->transform()->position(), pos);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  Frames(2);
  EXPECT_NE(r->transform()->position(), pos);
}

TEST_F(RocketTest, HideAllRocketHidesFlyingRocketsWithoutEffectsAndResetPutsThemBack) {
  BalloonRocket* a = Launch(1);
  BalloonRocket* b = Launch(-1);
  ASSERT_TRUE(a && b);
  Seconds(1);
  rockets->ResetAllRocketPosition({1, 2, 3});
  for (auto* r : {a, b}) {
    EXPECT_EQ(r->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(r->transform()->rotation(), r->origin_rotate);
    EXPECT_FALSE(r->canUse);  // nothing else changes
  }
  const int before = EffectsShowing();
  rockets->HideAllRocket();
  for (auto* r : {a, b}) {
    EXPECT_TRUE(r->canUse);
    EXPECT_FALSE(r->gameObject()->activeSelf());
  }
  Frames(1);
  EXPECT_EQ(EffectsShowing(), before);
  EXPECT_EQ(rockets->rocketListIngame().size(), 2u);
}

TEST_F(RocketTest, WithoutTemplatesNoRocketIsMade) {
  rockets->rocketTemplates.clear();
  LogCapture log;
  EXPECT_EQ(Launch(1), nullptr);
  EXPECT_TRUE(log.Contains("RocketManager has no rocket templates"));
  EXPECT_TRUE(rockets->rocketListIngame().empty());
}

}  // namespace

namespace {

TEST_F(RocketTest, BurstsTakeTheSparesMadeAtStartInOrderAndBuildOnlyPastThem) {
  const size_t spares = rockets->rocketTemplates.size() * RocketManager::kSparesPerTemplate;
  ASSERT_EQ(rockets->spareCount(), spares);
  Transform* holder = rockets->transform();
  const size_t children = holder->children().size();
  for (Transform* child : holder->children()) EXPECT_FALSE(child->gameObject()->activeSelf());

  // Every spare goes out before anything is built; each is listed in launch order and behaves as new.
  std::vector<BalloonRocket*> launched;
  for (size_t i = 0; i < spares; ++i) {
    BalloonRocket* r = Launch(i % 2 ? -1 : 1);
    ASSERT_TRUE(r);
    launched.push_back(r);
    EXPECT_EQ(holder->children().size(), children);
    EXPECT_EQ(rockets->spareCount(), spares - i - 1);
    EXPECT_TRUE(r->gameObject()->activeSelf());
    EXPECT_FALSE(r->canUse);
    for (MeshRenderer* mesh : r->gameObject()->GetComponentsInChildren<MeshRenderer>(true))
      EXPECT_EQ(mesh->sharedMaterial(), skin);
  }
  ASSERT_EQ(rockets->rocketListIngame().size(), spares);
  for (size_t i = 0; i < spares; ++i) EXPECT_EQ(rockets->rocketListIngame()[i].Get(), launched[i]) << i;
  Frames(1);
  // Their first frame reads the worn skin, as a freshly built rocket's does.
  for (BalloonRocket* r : launched) EXPECT_EQ(r->effColor, skin->GetColor("_EmissionColor"));

  // Past the spares a rocket is built.
  BalloonRocket* built = Launch(1);
  ASSERT_TRUE(built);
  EXPECT_EQ(holder->children().size(), children + 1);
  EXPECT_EQ(rockets->rocketListIngame().back().Get(), built);

  // Idle ones are reused first, in list order, whatever order they went idle in.
  launched[3]->Hide();
  launched[1]->Hide();
  EXPECT_EQ(Launch(1), launched[1]);
  EXPECT_EQ(Launch(1), launched[3]);
  EXPECT_EQ(holder->children().size(), children + 1);
}

}  // namespace
