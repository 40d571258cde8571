// The game's process-wide state goes back with the engine's: what a run of the real game leaves in
// class-wide fields, caches, the process-wide bus and the analytics queue is gone after Shutdown, while
// what the executable set up (store, analytics backend, vibrator) waits for the process reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/settings/Settings.h"
#include "game/ads/AdsController.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/Bullet.h"
#include "game/combat/CameraManager.h"
#include "game/combat/GunManager.h"
#include "game/combat/LevelBoss.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventManager.h"
#include "game/gameflow/Manager.h"
#include "game/gameflow/UIMain.h"
#include "game/playerdata/UserData.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameAnalytics.h"
#include "game/services/RecordingAnalytics.h"
#include "game/settings/Vibration.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

engine::Coroutine OtherBossHit(Bullet&, engine::Collision) { co_return; }

// A handler whose owner forgot to remove it.
struct Leftover {
  void OnPause(const EventParam&) {}
};

class GameStateResetTest : public testing_support::EngineTest {};

TEST_F(GameStateResetTest, ARunOfTheGameLeavesNothingBehindButTheExecutablesSetUp) {
  // The first boss level of the real game, with Firebase not started yet.
  testing_support::RecordingAnalytics analytics(/*firebaseReady=*/false);
  engine::Settings::Load("", {{"DRUMLIN_FIREBASE_START_FAILS", "true"}});
  std::vector<int64_t> felt;
  Vibration::SetVibrator([&](int64_t ms) { felt.push_back(ms); });
  UserData::SetCurrentLevel(5);
  SceneManager::LoadScene("Drumlin");
  Frames(2);
  GameObject::FindObjectOfType<UIMain>()->OpenShop();
  Leftover leftover;
  EventDispatcher* bus = EventDispatcher::Instance();
  bus->RegisterListener(EventID::Pause, &leftover, &Leftover::OnPause);
  BrindlePlayerPrefs::SetPlayerId(42);
  KeyValueStore::Instance().SetInt("brindle_player_id", 7);  // under the cache
  Bullet::SetBossHitRoutine(&OtherBossHit);
  Manager::sessionLevel = 3;
  LevelBoss::health_level = 4;
  LevelBoss::max_health_level = 9;
  CameraManager::isAddingForce = true;
  CameraManager::frame_to_smooth = 12;

  ASSERT_TRUE(Manager::Instance);
  ASSERT_EQ(Manager::level_number, 5);
  ASSERT_TRUE(Manager::is_boss_mode);
  ASSERT_TRUE(AdsController::Instances);
  ASSERT_EQ(AdsController::currentInterPosition, InterstitialPositionType::Open_Shop);
  ASSERT_TRUE(BalloonEffectManager::instance);
  ASSERT_TRUE(EventManager::Instance());
  ASSERT_TRUE(GunManager::Instance());
  ASSERT_GT(GameAnalytics::QueuedFirebaseCalls(), 0u);

  Engine::Shutdown();

  EXPECT_FALSE(Manager::Instance);
  EXPECT_EQ(Manager::level_number, 0);
  EXPECT_FALSE(Manager::is_boss_mode);
  EXPECT_EQ(Manager::sessionLevel, 0);
  EXPECT_EQ(Manager::gun_type, GunType::AK);
  EXPECT_EQ(LevelBoss::health_level, 0);
  EXPECT_EQ(LevelBoss::max_health_level, 0);
  EXPECT_FALSE(CameraManager::isAddingForce);
  EXPECT_EQ(CameraManager::frame_to_smooth, 0);
  EXPECT_FALSE(AdsController::Instances);
  EXPECT_EQ(AdsController::currentInterPosition, InterstitialPositionType::None);
  EXPECT_EQ(AdsController::currentRewardPosition, RewardedPositionType::None);
  EXPECT_FALSE(BalloonEffectManager::instance);
  EXPECT_FALSE(EventManager::Instance());
  EXPECT_FALSE(GunManager::Instance());
  // The same bus object, emptied: a pointer taken in one run stays good in the next.
  EXPECT_EQ(EventDispatcher::Instance(), bus);
  EXPECT_FALSE(bus->HasEntry(EventID::Pause));
  EXPECT_EQ(GameAnalytics::QueuedFirebaseCalls(), 0u);
  EXPECT_FALSE(GameAnalytics::isFirebaseInitialized());
  EXPECT_NE(Bullet::GetBossHitRoutine(), &OtherBossHit);
  EXPECT_NE(Bullet::GetBossHitRoutine(), nullptr);
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), 7) << "the cache goes with the run, the stored value stays";
  // What the executable installed stays for its next run.
  GameAnalytics::SetIsFirebaseInitialized(true);
  GameAnalytics::LogFirebaseDirectly("after_the_run");
  EXPECT_EQ(analytics.Count("after_the_run"), 1) << "the analytics store's listeners are the executable's";
  Vibration::Vibrate(30);
  EXPECT_EQ(felt, std::vector<int64_t>{30});

  Engine::Init({});
  SceneManager::CreateScene("Again");
  ProcessState::ResetAll();
  GameAnalytics::SetIsFirebaseInitialized(true);
  GameAnalytics::LogFirebaseDirectly("after_the_run");
  EXPECT_EQ(analytics.Count("after_the_run"), 1);
  Vibration::Vibrate(40);
  EXPECT_EQ(felt, std::vector<int64_t>{30});
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), -1) << "a fresh process on an empty store";
}

}  // namespace
