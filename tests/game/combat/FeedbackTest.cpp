// The feedback of a shot and a pop: the camera shake, the gun's recoil and the wincing faces. Each is
// driven in the whole main scene, and none may change what a shot hits: the same bot, tapping through
// the real input path, pops the same balloons on the same frames with every effect forced on as with
// every effect switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Balloon.h"
#include "game/combat/CameraShake.h"
#include "game/combat/Enemy.h"
#include "game/combat/FaceReactions.h"
#include "game/combat/LevelBoss.h"
#include "game/core/EventManager.h"
#include "game/debug/AutoPlayer.h"
#include "game/gameflow/DangerCue.h"
#include "game/gameflow/GunRecoil.h"
#include "game/gameflow/HitMarkers.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"
#include "game/gameflow/TapHint.h"
#include "game/playerdata/UserData.h"
#include "game/settings/Vibration.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

constexpr Vector2 kOpenSky{430, 760};
// Seeded runs start their clocks here, so the clock-seeded draws (sky, layout) repeat.
constexpr int64_t kClockStart = 1767225600LL * 1000000LL;

float AngleOf(Quaternion q) { return 2.0f * std::acos(std::fmin(1.0f, std::fabs(q.w))) * 57.2957795f; }

class FeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { Stop(); }

  // A fresh seeded engine on a fresh store, as a seeded `drumlin` run starts.
  void Start() {
    EngineConfig config;
    config.seed = 11;
    config.virtualClockStart = kClockStart;
    Engine::Init(config);
    SceneManager::CreateScene("Test");
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
    Manager::sessionLevel = 0;
    Manager::level_number = 0;
    Manager::is_boss_mode = false;
    Manager::gun_type = GunType::AK;
    LevelBoss::health_level = 0;
    LevelBoss::max_health_level = 0;
    Vibration::SetVibrator([](int64_t) {});
  }
  void Stop() {
    Vibration::SetVibrator(nullptr);
    Engine::Shutdown();
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
  }
  void Load(int level = 1) {
    UserData::SetCurrentLevel(level);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
  }
  static void Frames(int n) { Engine::RunFrames(n); }

  Enemy* FirstEnemy() const {
    for (const auto& e : manager->_mapManager->_enemies)
      if (LevelMapManager::IsLive(e.Get())) return e.Get();
    return nullptr;
  }
  // Pops a balloon as a bullet does: the pop, then the news on the bus.
  static void PopAsShot(Balloon& b) {
    b.ExplodeAnim();
    EventManager::Instance()->onOneBalloonExplode(b.gameObject()->GetInstanceID(), b.BodyPart);
  }

  Manager* manager = nullptr;
};

// ------------------------------------------------------------------------------------------------
// Camera shake

TEST_F(FeedbackTest, APopShakesTheDrawnViewTheLastBalloonHarderAndTouchesStillLandWhereTheyDid) {
  Load();
  Frames(150);
  CameraShake* shake = CameraShake::instance.Get();
  ASSERT_TRUE(shake);
  Camera* camera = manager->mainCamera.Get();
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->renderRotation, Quaternion::Identity());

  Enemy* enemy = FirstEnemy();
  ASSERT_TRUE(enemy);
  // An arm balloon: it starts no chain, and the figure keeps others.
  Balloon* arm = nullptr;
  for (const auto& b : enemy->_balloonBodys)
    if (b->BodyPart == BalloonBodyPart::HandL || b->BodyPart == BalloonBodyPart::HandR) arm = b.Get();
  ASSERT_TRUE(arm);
  PopAsShot(*arm);
  EXPECT_FLOAT_EQ(shake->trauma(), shake->popKick);
  Frames(2);
  const Quaternion shaken = camera->renderRotation;
  EXPECT_GT(AngleOf(shaken), 0.0f);
  // The view turns; what a touch points at does not, nor where the figures are seen.
  const Vector3 pixel{200, 900, 100};
  const Vector3 spine = enemy->_bodySpine->transform()->position();
  const Vector3 aimedShaking = camera->ScreenToWorldPoint(pixel), seenShaking = camera->WorldToScreenPoint(spine);
  camera->renderRotation = Quaternion::Identity();
  EXPECT_EQ(camera->ScreenToWorldPoint(pixel), aimedShaking);
  EXPECT_EQ(camera->WorldToScreenPoint(spine), seenShaking);
  camera->renderRotation = shaken;
  Frames(30);
  EXPECT_EQ(shake->trauma(), 0.0f);
  EXPECT_EQ(camera->renderRotation, Quaternion::Identity());

  // The figure's last balloon shakes more than any ordinary pop.
  std::vector<Balloon*> rest;
  for (const auto& b : enemy->_balloonBodys) rest.push_back(b.Get());
  for (Balloon* b : rest) {
    if (b->isExploded) continue;
    PopAsShot(*b);
  }
  ASSERT_TRUE(enemy->_balloonBodys.empty());
  EXPECT_FLOAT_EQ(shake->trauma(), shake->lastBalloonKick);
  EXPECT_GT(shake->lastBalloonKick, shake->popKick);
  float most = 0.0f;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    most = std::fmax(most, AngleOf(camera->renderRotation));
  }
  EXPECT_GT(most, 0.3f);
  EXPECT_LT(most, 3.0f);  // small: a shake, not a lurch

  // Switched off, a shake leaves the view straight.
  shake->Kick(1.0f);
  Frames(1);
  shake->SetEnabled(false);
  EXPECT_EQ(camera->renderRotation, Quaternion::Identity());
  CameraShake::Kick(1.0f);
  EXPECT_EQ(shake->trauma(), 0.0f);
}

// ------------------------------------------------------------------------------------------------
// Recoil

TEST_F(FeedbackTest, AShotKicksTheGunBackAndUpWhileTheMuzzleStaysOnThePivot) {
  Load();
  Frames(150);
  GunRecoil* recoil = GunRecoil::instance.Get();
  ASSERT_TRUE(recoil);
  Transform* pivot = manager->GunRotate->transform();
  Transform* muzzle = manager->muzzleTransform.Get();
  Transform* root = recoil->recoilRoot();
  ASSERT_TRUE(root);
  // The drawn parts went under the recoil; the muzzle did not.
  EXPECT_EQ(root->parent(), pivot);
  EXPECT_EQ(muzzle->parent(), pivot);
  Transform* gun = manager->GunRoot->transform()->Find("GunRotate/Recoil/Gun");
  ASSERT_TRUE(gun);
  const Vector3 muzzleOnPivot = muzzle->localPosition();
  const Vector3 gunRest = pivot->InverseTransformPoint(gun->position());

  InputScript().Tap(0, kOpenSky);
  Frames(3);
  EXPECT_GT(recoil->amount(), 0.5f);
  const Vector3 gunKicked = pivot->InverseTransformPoint(gun->position());
  // Back along the gun (its forward is +z on the pivot), the muzzle end up.
  EXPECT_LT(gunKicked.z, gunRest.z - 0.01f);
  EXPECT_EQ(muzzle->localPosition(), muzzleOnPivot);
  EXPECT_EQ(muzzle->parent(), pivot);

  Frames(20);
  EXPECT_EQ(recoil->amount(), 0.0f);
  const Vector3 gunBack = pivot->InverseTransformPoint(gun->position());
  EXPECT_NEAR((gunBack - gunRest).Magnitude(), 0.0f, 1e-4f);
}

// ------------------------------------------------------------------------------------------------
// Faces

TEST_F(FeedbackTest, AFaceWincesWhenItsFigureLosesABalloonAndComesBackToRest) {
  Load();
  Frames(150);
  Enemy* enemy = FirstEnemy();
  ASSERT_TRUE(enemy && enemy->_faceMeshRenderer);
  Transform* face = enemy->_faceMeshRenderer->transform();
  const Vector3 restScale = face->localScale();
  const Quaternion restTurn = face->localRotation();
  Balloon* hand = nullptr;
  for (const auto& b : enemy->_balloonBodys)
    if (b->BodyPart == BalloonBodyPart::HandR) hand = b.Get();
  ASSERT_TRUE(hand);

  PopAsShot(*hand);
  EXPECT_EQ(FaceReactions::instance->wincing(), 1);
  Frames(6);
  EXPECT_GT(face->localScale().x, restScale.x * 1.05f);
  EXPECT_LT(face->localScale().y, restScale.y * 0.97f);
  Frames(30);
  EXPECT_EQ(FaceReactions::instance->wincing(), 0);
  EXPECT_EQ(face->localScale(), restScale);
  EXPECT_EQ(face->localRotation(), restTurn);
}

// ------------------------------------------------------------------------------------------------
// None of it changes a shot

// Every balloon's pop, by frame, named by its place in the level's hierarchy.
struct Pop {
  int64_t frame;
  std::string balloon;
  bool operator==(const Pop&) const = default;
};

std::string PathOf(const Transform* t) {
  std::string path;
  for (; t; t = t->parent()) path = t->gameObject()->name() + "#" + std::to_string(t->GetSiblingIndex()) + "/" + path;
  return path;
}

class SameShotsTest : public FeedbackTest, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // The bot plays the level for `frames` frames; `effects` forces every shake, kick and mark on,
  // otherwise they are all switched off.
  std::vector<Pop> Play(int level, int frames, bool effects, float* mostShake) {
    Load(level);
    if (!effects) {
      for (Behaviour* b : std::vector<Behaviour*>{CameraShake::instance.Get(), GunRecoil::instance.Get(),
                                                  FaceReactions::instance.Get(), HitMarkers::instance.Get(),
                                                  TapHint::instance.Get(), GameObject::FindObjectOfType<DangerCue>()})
        if (b) b->SetEnabled(false);
    }
    GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
    std::vector<Pop> pops;
    std::vector<Balloon*> seen;
    for (int f = 0; f < frames; ++f) {
      if (effects) CameraShake::Kick(1.0f);  // shaking hard the whole time
      Frames(1);
      if (effects && mostShake) *mostShake = std::fmax(*mostShake, AngleOf(manager->mainCamera->renderRotation));
      for (Balloon* b : GameObject::FindObjectsOfType<Balloon>())
        if (b->isExploded && std::find(seen.begin(), seen.end(), b) == seen.end()) {
          seen.push_back(b);
          pops.push_back({Time::frameCount(), PathOf(b->transform())});
        }
    }
    return pops;
  }
};

TEST_P(SameShotsTest, TheSameTapsPopTheSameBalloonsWithEveryEffectOn) {
  const auto [level, frames] = GetParam();
  const std::vector<Pop> quiet = Play(level, frames, false, nullptr);
  Stop();
  Start();
  float mostShake = 0.0f;
  const std::vector<Pop> loud = Play(level, frames, true, &mostShake);
  ASSERT_GE(quiet.size(), 5u) << "the bot popped too little for the comparison to mean anything";
  EXPECT_GT(mostShake, 1.0f) << "the view never shook";
  ASSERT_EQ(loud.size(), quiet.size());
  for (size_t i = 0; i < quiet.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loud[i], quiet[i]) << quiet[i].balloon << " at frame " << quiet[i].frame;
  }
}

// A normal level with five figures for 12 s, and the first boss's opening. A boss fight repeats frame
// by frame from a fresh process, but a second engine in the same process drifts from the first after
// about 2.5 s of it (so do two runs with every effect off), hence the shorter window there; the seeded
// autoplay runs, each a process of its own, cover whole boss fights.
INSTANTIATE_TEST_SUITE_P(Levels, SameShotsTest, testing::Values(std::pair{19, 720}, std::pair{5, 150}));

}  // namespace
