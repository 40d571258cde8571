// What the HUD adds to how the game feels, driven in the whole main scene: the first-tap hint of a
// fresh install, the danger cue of an approaching figure, hit and miss marks, and the end screens
// (the win's celebration and the reason of a loss). All of it shows only; the level flow is the
// controller's (its own tests keep its waits and labels).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "game/combat/Balloon.h"
#include "game/combat/BalloonRocket.h"
#include "game/combat/Enemy.h"
#include "game/combat/LevelBoss.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/DangerCue.h"
#include "game/gameflow/HitMarkers.h"
#include "game/gameflow/LevelCompleteScreen.h"
#include "game/gameflow/LevelFailedScreen.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"
#include "game/gameflow/TapHint.h"
#include "game/playerdata/UserData.h"
#include "game/settings/Vibration.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Points of the screen over no HUD control: open sky above the figures, and the middle.
constexpr Vector2 kEmptySky{80, 1000};
constexpr Vector2 kOpenSky{430, 760};

class FeelHudTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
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
  void TearDown() override {
    Vibration::SetVibrator(nullptr);
    EngineTest::TearDown();
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
  }
  void Load(int storedLevel = 0) {
    if (storedLevel > 0) UserData::SetCurrentLevel(storedLevel);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
  }
  Vector2 OnScreen(Vector3 world) const {
    const Vector3 s = manager->mainCamera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  Enemy* FirstEnemy() const {
    for (const auto& e : manager->_mapManager->_enemies)
      if (LevelMapManager::IsLive(e.Get())) return e.Get();
    return nullptr;
  }
  static bool Shown(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  static bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }
  template <class T>
  static T* Find() {
    return GameObject::FindObjectOfType<T>(true);
  }

  Manager* manager = nullptr;
};

// ------------------------------------------------------------------------------------------------
// The first-tap hint

TEST_F(FeelHudTest, AFreshInstallIsShownWhereToTapUntilItsFirstShotEverAndNeverAgain) {
  Load();
  TapHint* hint = TapHint::instance.Get();
  ASSERT_TRUE(hint);
  EXPECT_FALSE(hint->done());
  Frames(120);
  ASSERT_TRUE(hint->shown());
  // The hand points at a balloon of the figure in front: its fingertip (the pivot) on the balloon.
  const Balloon* target = hint->target();
  ASSERT_TRUE(target);
  EXPECT_FALSE(target->isExploded);
  const Vector2 balloon = OnScreen(target->transform()->position());
  const Vector2 finger = hint->hand->anchoredPosition;
  EXPECT_LT((finger - balloon).Magnitude(), hint->pressPixels * 1.2f);
  EXPECT_TRUE(Shown(hint->label.Get()));

  // Any shot ends it, a miss too, and the store keeps that.
  InputScript().Tap(0, kEmptySky);
  Frames(1);
  EXPECT_EQ(manager->userAnalyticParam().FireTime, 1.0f);
  EXPECT_TRUE(hint->done());
  EXPECT_FALSE(hint->shown());
  EXPECT_FALSE(Shown(hint->hand.Get()));
  EXPECT_EQ(KeyValueStore::Instance().GetInt(TapHint::KEY_FIRST_SHOT_DONE), 1);
  Frames(120);
  EXPECT_FALSE(hint->shown());

  // The game started again on the same store, on the same first level: never again.
  Engine::Shutdown();
  Engine::Init({});
  SceneManager::CreateScene("Test");
  Manager::level_number = 0;
  Load(1);
  hint = TapHint::instance.Get();
  ASSERT_TRUE(hint);
  for (int f = 0; f < 240; ++f) {
    Frames(1);
    ASSERT_FALSE(hint->shown()) << "frame " << f;
  }
}

TEST_F(FeelHudTest, TheHintShowsOnlyOnTheFirstLevelWhileItPlays) {
  // Another level, on a store without a shot: nothing, and a shot there has nothing to end.
  Load(3);
  Frames(120);
  EXPECT_FALSE(TapHint::instance->shown());
  InputScript().Tap(0, kEmptySky);
  Frames(2);
  EXPECT_EQ(manager->userAnalyticParam().FireTime, 1.0f);
  EXPECT_FALSE(KeyValueStore::Instance().HasKey(TapHint::KEY_FIRST_SHOT_DONE));

  Load(1);
  Frames(120);
  TapHint* hint = TapHint::instance.Get();
  ASSERT_TRUE(hint->shown());
  // Not under a panel...
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  Frames(1);
  EXPECT_FALSE(hint->shown());
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  Frames(1);
  EXPECT_TRUE(hint->shown());
  // ...nor while a lost level waits to be built again; it comes back with the level, as no shot was fired.
  manager->LoseAndResetLevel();
  Frames(1);
  EXPECT_FALSE(hint->shown());
  Frames(150);
  EXPECT_TRUE(hint->shown());
  EXPECT_FALSE(KeyValueStore::Instance().HasKey(TapHint::KEY_FIRST_SHOT_DONE));
}

// ------------------------------------------------------------------------------------------------
// The danger cue

TEST_F(FeelHudTest, AnApproachingFigureReadsAsAThreatThatGrowsUntilItArrives) {
  Load();
  DangerCue* cue = Find<DangerCue>();
  ASSERT_TRUE(cue && cue->vignette && cue->mark);
  Frames(60);
  EXPECT_EQ(cue->danger(), 0.0f);
  EXPECT_EQ(cue->vignette->color.a, 0.0f);

  // Nobody shoots: the figure walks up to the box. The danger only grows, reads from the walker, and
  // is near full before the loss.
  float last = 0.0f, most = 0.0f;
  bool sawMark = false;
  while (!manager->is_reseting_level && Time::time() < 30.0) {
    Frames(1);
    if (manager->is_reseting_level) break;
    const float d = cue->danger();
    EXPECT_GE(d, last - 1e-6f);
    last = d;
    most = std::fmax(most, d);
    if (d > 0.0f) {
      Enemy* walker = FirstEnemy();
      ASSERT_TRUE(walker);
      EXPECT_EQ(cue->threat(), walker->_bodySpine->transform());
      EXPECT_GT(cue->vignette->color.a, 0.0f);
      EXPECT_LE(cue->vignette->color.a, cue->maxAlpha + 1e-6f);
    }
    sawMark = sawMark || Shown(cue->mark.Get());
  }
  ASSERT_TRUE(manager->is_reseting_level) << "the figure never arrived";
  EXPECT_GT(most, 0.9f);
  EXPECT_TRUE(sawMark);
  // The loss takes over: no cue while it shows.
  Frames(1);
  EXPECT_EQ(cue->danger(), 0.0f);
  EXPECT_EQ(cue->vignette->color.a, 0.0f);
  EXPECT_FALSE(Shown(cue->mark.Get()));
}

// ------------------------------------------------------------------------------------------------
// Hit and miss marks

TEST_F(FeelHudTest, AShotThatPopsABalloonIsMarkedAHitAndOneIntoTheSkyAMiss) {
  Load();
  Frames(150);
  HitMarkers* marks = HitMarkers::instance.Get();
  ASSERT_TRUE(marks);
  Enemy* enemy = FirstEnemy();
  ASSERT_TRUE(enemy);
  Balloon* hand = nullptr;
  for (const auto& b : enemy->_balloonBodys)
    if (b->BodyPart == BalloonBodyPart::HandL) hand = b.Get();
  ASSERT_TRUE(hand);
  const Vector2 at = OnScreen(hand->transform()->position());
  InputScript().Tap(0, at);
  for (int f = 0; f < 45 && marks->hitsShown() == 0; ++f) Frames(1);
  ASSERT_TRUE(hand->isExploded);
  EXPECT_EQ(marks->hitsShown(), 1);
  EXPECT_EQ(marks->missesShown(), 0);
  // The mark stands where the shot touched the balloon, which was where it was tapped (the popped
  // balloon's object drifts off afterwards).
  const RectTransform* shown = nullptr;
  for (const auto& m : marks->hitMarks)
    if (Shown(m.Get())) shown = m.Get();
  ASSERT_TRUE(shown);
  EXPECT_LT((shown->anchoredPosition - at).Magnitude(), 60.0f);
  Frames(60);
  for (const auto& m : marks->hitMarks) EXPECT_FALSE(Shown(m.Get()));
  EXPECT_EQ(marks->missesShown(), 0);

  InputScript().Tap(0, kEmptySky);
  Frames(90);
  EXPECT_EQ(marks->hitsShown(), 1);
  EXPECT_EQ(marks->missesShown(), 1);
}

// ------------------------------------------------------------------------------------------------
// End screens

TEST_F(FeelHudTest, AWinCelebratesAndFillsTheGaugeOfTheLevelJustWonWithinTheWait) {
  struct Case {
    int level;
    int filling;
    const char* first;  // the block's first level, under the first pip
  };
  for (const Case c : {Case{3, 2, "1"}, Case{5, 4, "1"}, Case{7, 1, "6"}}) {
    SCOPED_TRACE(c.level);
    Load(c.level);
    Frames(30);
    LevelCompleteScreen* screen = Find<LevelCompleteScreen>();
    ASSERT_TRUE(screen && screen->label && screen->banner && screen->burst);
    for (const auto& piece : screen->confetti) EXPECT_FALSE(Shown(piece.Get()));
    EXPECT_LT(screen->clock(), 0.0f);
    manager->LoadNextLevel();
    Frames(1);
    ASSERT_TRUE(Shown(manager->_completeLabel.Get()));
    EXPECT_GE(screen->clock(), 0.0f);
    EXPECT_EQ(screen->fillingCell(), c.filling);
    EXPECT_EQ(screen->numbers[0]->text, c.first);
    for (int i = 0; i < static_cast<int>(screen->cells.size()); ++i)
      EXPECT_EQ(Shown(screen->cells[static_cast<size_t>(i)].Get()), i <= c.filling) << i;
    for (const auto& part : screen->gauge) EXPECT_TRUE(Shown(part.Get()));
    Image* pip = screen->cells[static_cast<size_t>(c.filling)].Get();
    EXPECT_LT(pip->transform()->localScale().x, 0.1f);
    EXPECT_LT(screen->banner->transform()->localScale().x, 0.7f);
    ASSERT_TRUE(Shown(screen->confetti[0].Get()));
    const Vector2 start = screen->confetti[0]->anchoredPosition;

    Frames(60);
    // The pip of the level just won has filled, the banner has sprung in, the confetti flies.
    EXPECT_NEAR(pip->transform()->localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(screen->banner->transform()->localScale().x, 1.0f, 1e-3f);
    EXPECT_GT((screen->confetti[0]->anchoredPosition - start).Magnitude(), 50.0f);
    // Everything is over before the label goes at 2 s, and goes with it.
    Frames(50);
    ASSERT_TRUE(Shown(manager->_completeLabel.Get()));
    for (const auto& piece : screen->confetti) EXPECT_EQ(piece->gameObject()->GetComponent<Image>()->color.a, 0.0f);
    EXPECT_EQ(screen->burst->color.a, 0.0f);
    Frames(12);
    ASSERT_FALSE(Shown(manager->_completeLabel.Get()));
    for (const auto& piece : screen->confetti) EXPECT_FALSE(Shown(piece.Get()));
    for (const auto& part : screen->gauge) EXPECT_FALSE(Shown(part.Get()));
    // Ready to show again from its first pose.
    EXPECT_LT(screen->banner->transform()->localScale().x, 0.7f);
  }
}

TEST_F(FeelHudTest, ALossSaysWhyTheLevelWasLost) {
  // A figure that walks into the player.
  Load();
  LevelFailedScreen* screen = Find<LevelFailedScreen>();
  ASSERT_TRUE(screen && screen->reason);
  while (!manager->is_reseting_level && Time::time() < 30.0) Frames(1);
  ASSERT_TRUE(Shown(manager->_failLabel.Get()));
  EXPECT_EQ(screen->reason->text, "An enemy reached you");
  EXPECT_EQ(manager->lossReason, LossReason::EnemyReachedYou);
  // The banner drops into its place and stays there.
  Frames(60);
  EXPECT_EQ(screen->banner->transform()->localPosition(), Vector3::Zero());
  Frames(65);
  EXPECT_FALSE(Shown(manager->_failLabel.Get()));

  // A rocket that reaches the player's box; a second loss in the same wait changes nothing.
  Load(5);
  screen = Find<LevelFailedScreen>();
  ASSERT_TRUE(screen);
  Frames(30);
  auto* rockets = GameObject::Find("RocketManager")->GetComponent<RocketManager>();
  const Vector3 box = manager->BoxPlayer->transform()->position();
  ASSERT_TRUE(rockets->LaunchRocket(1, box, Resources::Load<Material>("Materials/Combat/BalloonRocket1")));
  Frames(3);
  ASSERT_TRUE(manager->is_reseting_level);
  EXPECT_EQ(screen->reason->text, "A rocket hit you");
  manager->LoseAndResetLevel();
  EXPECT_EQ(manager->lossReason, LossReason::RocketHitYou);
  EXPECT_EQ(screen->reason->text, "A rocket hit you");
}

}  // namespace
