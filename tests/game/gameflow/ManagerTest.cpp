#include "game/gameflow/Manager.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/combat/AlertFX.h"
#include "game/combat/Balloon.h"
#include "game/combat/BulletManager.h"
#include "game/combat/CameraManager.h"
#include "game/combat/GunManager.h"
#include "game/combat/HealthBar.h"
#include "game/combat/LevelBoss.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventManager.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/ProgressGaugeManager.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/playerdata/UserData.h"
#include "game/services/RecordingAnalytics.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/settings/SettingPanel.h"
#include "game/settings/Vibration.h"
#include "game/weapons/NewWeaponShopManager.h"
#include "game/weapons/RewardSceneManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// What the controller posts on the bus.
std::vector<Gun> gTryGuns;
std::vector<int64_t> gTryFrames;
std::vector<int> gNextLevels;
void RecordTryGun(const EventParam& p) {
  gTryGuns.push_back(std::any_cast<Gun>(p));
  gTryFrames.push_back(Time::frameCount());
}
void RecordNextLevel(const EventParam& p) { gNextLevels.push_back(std::any_cast<int>(p)); }
StateRegistrar resetRecords(StateScope::Host, "ManagerTest records", [] {
  gTryGuns.clear();
  gTryFrames.clear();
  gNextLevels.clear();
});

// A point of the screen over no HUD button.
constexpr Vector2 kOpenSky{430, 760};

// The main scene, loaded whole, from a given stored level.
class ManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    analytics.Install();
    EventDispatcher::Instance()->RegisterListener(EventID::TryGun, &RecordTryGun);
    EventDispatcher::Instance()->RegisterListener(EventID::NextLevel, &RecordNextLevel);
    Vibration::SetVibrator([this](int64_t ms) { vibrations.push_back(ms); });
  }

  void Load(int storedLevel = 0) {
    if (storedLevel > 0) UserData::SetCurrentLevel(storedLevel);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    shop = manager->_weaponSelectManager.Get();
    ASSERT_TRUE(shop);
  }
  int GunIndex(GunName gun) const { return GunManager::Instance()->GetGunIdByGunName(gun); }
  void Equip(GunName gun) {
    EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, GunIndex(gun));
    ASSERT_EQ(manager->current_gun_name, gun);
  }
  int Shots() const { return static_cast<int>(manager->userAnalyticParam().FireTime); }
  int BulletsInFlight() const {
    int n = 0;
    for (auto& b : manager->_bulletManager->bullets()) n += b && !b->CanUse();
    return n;
  }
  bool Shown(const Ref<Transform>& label) const { return label->gameObject()->activeSelf(); }
  Vector2 Centre(const Ref<RectTransform>& button) const {
    const Rect r = RectTransformUtility::ScreenRect(button.Get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Seconds of frames at 60 fps.
  static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  testing_support::RecordingAnalytics analytics;
  std::vector<int64_t> vibrations;
  Manager* manager = nullptr;
  NewWeaponShopManager* shop = nullptr;
};

// ------------------------------------------------------------------------------------------------
// Start and level loads

TEST_F(ManagerTest, FreshInstallStartsLevelOneWithTheSavedPistolAndNoOffer) {
  LogCapture log;
  Load();
  EXPECT_EQ(Manager::level_number, 1);
  EXPECT_FALSE(Manager::is_boss_mode);
  EXPECT_EQ(manager->current_gun_name, GunName::PISTON1);
  EXPECT_EQ(Manager::gun_type, GunType::PISTON);
  EXPECT_EQ(PlayerProfile::CurrentGunID(), GunIndex(GunName::PISTON1));
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "PISTON1");
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_REWARD_GUNS"), "PISTON1");
  EXPECT_EQ(manager->gunRewardList, std::vector<GunName>{GunName::PISTON1});
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("KEY_LEVEL_NUMBER"));
  EXPECT_FALSE(manager->_HealthBar->gameObject()->activeSelf());
  EXPECT_TRUE(manager->_progressGaugeManager->gameObject()->activeSelf());
  // The level was built before the gun came into hand: the set-up ran inside the level load.
  EXPECT_TRUE(log.Contains("Setup map 1"));
  EXPECT_TRUE(log.Contains("try gun 1"));
  EXPECT_EQ(analytics.Count("stage_start"), 1);
  EXPECT_EQ(analytics.Count("stage_1_first_start"), 1);
  Frames(5);
  EXPECT_TRUE(gTryGuns.empty());
  EXPECT_FALSE(manager->isPaused());
}

TEST_F(ManagerTest, AStoredLevelOfZeroOrLessPlaysLevelOneWithAWarning) {
  for (int stored : {0, -7}) {
    SCOPED_TRACE(stored);
    SDKPlayerPrefs::SetInt("KEY_LEVEL_NUMBER", stored);
    LogCapture log;
    Load();
    EXPECT_EQ(Manager::level_number, 1);
    EXPECT_TRUE(log.Contains("Setup map 1"));
    EXPECT_EQ(log.Count(fmt::format("KEY_LEVEL_NUMBER holds {}, outside 1..9999: playing level 1", stored)), 1);
    manager->LoadNextLevel();
    Seconds(2.1);
    EXPECT_EQ(UserData::CurrentLevel(), 2);
  }
}

TEST_F(ManagerTest, TheHighestLevelIsPlayedAgainAfterItsWin) {
  Load(UserData::kMaxLevel);
  LogCapture log;
  manager->LoadNextLevel();
  Seconds(2.1);
  EXPECT_EQ(UserData::CurrentLevel(), UserData::kMaxLevel);
  EXPECT_EQ(Manager::level_number, UserData::kMaxLevel);
  EXPECT_TRUE(log.Contains("Setup map 109"));
  EXPECT_FALSE(log.ContainsPrefix("Level 10000"));
  // The gauge shows the block of five that the level is in.
  const auto& texts = manager->_progressGaugeManager->_gaugeTexts;
  EXPECT_EQ(texts.front()->text, "9996");
  EXPECT_EQ(texts.back()->text, "10000");
}

TEST_F(ManagerTest, EvenLevelsOfferATryGunOneFrameAfterTheLoadAndOnlyOnceUntilAWin) {
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    Load(level);
    Frames(3);
    EXPECT_TRUE(gTryGuns.empty());
  }
  Load(2);
  const int64_t loaded = Time::frameCount();
  EXPECT_TRUE(gTryGuns.empty());
  Frames(1);
  ASSERT_EQ(gTryGuns.size(), 1u);
  EXPECT_EQ(gTryFrames[0], loaded + 1);
  const GunName offered = gTryGuns[0].gunName;
  EXPECT_NE(offered, manager->current_gun_name);
  EXPECT_NE(std::find(shop->tryGunList.begin(), shop->tryGunList.end(), offered), shop->tryGunList.end());
  EXPECT_FALSE(manager->mainCanvas->gameObject()->activeSelf());
  EXPECT_FALSE(manager->canSuggest);

  // A loss rebuilds the level with no new offer.
  manager->ShowMainCanvas(true);
  manager->LoseAndResetLevel();
  Seconds(2.5);
  EXPECT_EQ(gTryGuns.size(), 1u);
}

TEST_F(ManagerTest, EveryFifthLevelIsABossLevelWithTheHudBarAtSixtyOfSixty) {
  Load(5);
  EXPECT_TRUE(Manager::is_boss_mode);
  HealthBar* bar = manager->_HealthBar.Get();
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  EXPECT_EQ(bar->value(), 60);
  EXPECT_EQ(bar->maxValue(), 60);
  // Boss hits copy the level boss's class-wide health into the bar.
  LevelBoss::max_health_level = 50;
  LevelBoss::health_level = 20;
  EventManager::Instance()->onBossOnHit();
  EXPECT_EQ(bar->maxValue(), 50);
  EXPECT_EQ(bar->value(), 20);
}

// ------------------------------------------------------------------------------------------------
// Winning and losing

TEST_F(ManagerTest, AWinShowsTheLabelWaitsTwoSecondsAndLoadsTheNextLevel) {
  Load(3);
  LogCapture log;
  manager->LoadNextLevel();
  EXPECT_TRUE(log.Contains("Show Inter at Level_Complete"));
  EXPECT_TRUE(Shown(manager->_completeLabel));
  EXPECT_FALSE(manager->_progressGaugeManager->gameObject()->activeSelf());
  EXPECT_FALSE(manager->YouBeatText->gameObject()->activeSelf());
  EXPECT_EQ(Manager::sessionLevel, 1);
  EXPECT_EQ(analytics.Of("stage_end").back().Text("type_pass"), "Win");
  EXPECT_EQ(analytics.properties.at("last_level_play"), "3");

  Frames(115);
  EXPECT_EQ(UserData::CurrentLevel(), 3);
  EXPECT_TRUE(Shown(manager->_completeLabel));
  Frames(10);
  EXPECT_EQ(UserData::CurrentLevel(), 4);
  EXPECT_EQ(Manager::level_number, 4);
  EXPECT_FALSE(Shown(manager->_completeLabel));
  EXPECT_TRUE(manager->_progressGaugeManager->gameObject()->activeSelf());
  EXPECT_TRUE(log.Contains("session 1"));
  EXPECT_EQ(gNextLevels, std::vector<int>{GunIndex(GunName::PISTON1)});
}

TEST_F(ManagerTest, AnOpenScreenHoldsTheNextLevelBackUntilItCloses) {
  Load(3);
  manager->LoadNextLevel();
  Frames(30);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  Seconds(5);
  EXPECT_EQ(UserData::CurrentLevel(), 3);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  Frames(1);
  EXPECT_EQ(UserData::CurrentLevel(), 4);
}

TEST_F(ManagerTest, TheLevelBeforeABossTellsTheShareOfTheDayGoneBy) {
  Load(4);
  const DateTime now = DateTime::Now();
  const double share = static_cast<double>(now.Ticks() % DateTime::TicksPerDay) / DateTime::TicksPerSecond / 864.0;
  manager->LoadNextLevel();
  Text* beat = manager->YouBeatText.Get();
  EXPECT_TRUE(beat->gameObject()->activeSelf());
  EXPECT_EQ(beat->text, fmt::format("You beat {:.2f}% of players today!", share));
  // Level 4 offers a gun to try, which holds play until it is declined.
  Frames(1);
  manager->reward_object->CloseRewardWithInter();
  Seconds(2.1);
  EXPECT_EQ(Manager::level_number, 5);
  EXPECT_TRUE(Manager::is_boss_mode);
  // The line goes with the complete label, and stays away through the retries of the next level.
  EXPECT_FALSE(beat->gameObject()->activeInHierarchy());
  manager->LoseAndResetLevel();
  Seconds(2.5);
  EXPECT_EQ(Manager::level_number, 5);
  EXPECT_FALSE(beat->gameObject()->activeInHierarchy());
}

TEST_F(ManagerTest, TwoLossesInQuickSuccessionGiveOneFailSequenceAndOneRebuild) {
  Load(3);
  LogCapture log;
  manager->LoseAndResetLevel();
  Frames(10);
  manager->LoseAndResetLevel();
  EXPECT_TRUE(Shown(manager->_failLabel));
  EXPECT_EQ(manager->direct_light->color, Color(0.254f, 0.255f, 0.227f, 0.255f));
  EXPECT_EQ(vibrations, std::vector<int64_t>{200});
  EXPECT_EQ(analytics.Count("stage_end"), 1);
  Seconds(2.5);
  EXPECT_EQ(log.Count("Setup map 3"), 1);
  EXPECT_FALSE(Shown(manager->_failLabel));
  EXPECT_EQ(manager->direct_light->color, Color::White());
  EXPECT_EQ(UserData::CurrentLevel(), 3);
  EXPECT_FALSE(manager->is_reseting_level);
  // The rebuilt level can be lost again.
  manager->LoseAndResetLevel();
  EXPECT_EQ(analytics.Count("stage_end"), 2);
}

TEST_F(ManagerTest, AWinAndALossInOneLevelBothRunToTheirEndAndTheLevelAdvancesOnce) {
  Load(3);
  LogCapture log;
  manager->LoadNextLevel();
  Frames(20);
  manager->LoseAndResetLevel();
  Seconds(3);
  EXPECT_EQ(UserData::CurrentLevel(), 4);
  EXPECT_EQ(log.Count("Setup map 4"), 2);
  EXPECT_FALSE(Shown(manager->_completeLabel));
  EXPECT_FALSE(Shown(manager->_failLabel));
  EXPECT_EQ(manager->direct_light->color, Color::White());
}

TEST_F(ManagerTest, TheTenthWinOfTheRunAsksForARatingAndGoesOnWhenItCloses) {
  Load(3);
  Manager::sessionLevel = 9;
  manager->LoadNextLevel();
  Seconds(2.1);
  SettingPanel* panel = manager->_settingPanel.Get();
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(panel->rateSuccess->activeSelf());
  EXPECT_FALSE(panel->settingPanel->activeSelf());
  EXPECT_TRUE(manager->isPaused());
  Seconds(3);
  EXPECT_EQ(UserData::CurrentLevel(), 3);

  panel->CloseRateOnClick();
  Seconds(0.2);
  // Level 4 offers a gun to try, which holds play until it is declined.
  manager->reward_object->CloseRewardWithInter();
  EXPECT_EQ(UserData::CurrentLevel(), 4);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(manager->isPaused());

  // The eleventh win goes straight on.
  manager->LoadNextLevel();
  Seconds(2.1);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_EQ(UserData::CurrentLevel(), 5);
}

TEST_F(ManagerTest, TheTwentiethAndThirtiethWinsGoStraightOn) {
  for (int wonBefore : {19, 29}) {
    SCOPED_TRACE(wonBefore + 1);
    Load(3);
    Manager::sessionLevel = wonBefore;
    manager->LoadNextLevel();
    Seconds(2.1);
    EXPECT_FALSE(manager->_settingPanel->gameObject()->activeSelf());
    EXPECT_EQ(UserData::CurrentLevel(), 4);
    KeyValueStore::Instance().DeleteAll();
  }
}

// Level 10 from level 1 is the run's tenth win, and it goes through the milestone grant.
TEST_F(ManagerTest, TheTenthWinOnLevelTenShowsTheSMG5ThenAsksForARating) {
  Load(10);
  Manager::sessionLevel = 9;
  // Level 10 offers a gun to try, which holds play until it is declined.
  Frames(1);
  manager->reward_object->CloseRewardWithInter();
  manager->LoadNextLevel();
  Seconds(2.1);
  RewardSceneManager* reward = manager->reward_object.Get();
  SettingPanel* panel = manager->_settingPanel.Get();
  EXPECT_TRUE(reward->UI->activeSelf());
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_EQ(manager->GetCurrentGunFromPrefs(), GunName::SMG5);
  EXPECT_EQ(Manager::GetGunBeforeAds(), GunName::SMG5);
  EXPECT_EQ(manager->gunRewardList, (std::vector<GunName>{GunName::PISTON1, GunName::SMG5}));
  EXPECT_EQ(manager->current_gun_name, GunName::SMG5);
  EXPECT_EQ(shop->ButtonState(GunIndex(GunName::SMG5)), WeaponButtonState::Selected);

  // The new gun's display closes, and the prompt opens over the won level.
  Seconds(3.1);
  EXPECT_FALSE(reward->UI->activeSelf());
  EXPECT_TRUE(manager->LevelRoot->activeSelf());
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(panel->rateSuccess->activeSelf());
  EXPECT_TRUE(manager->isPaused());
  Seconds(3);
  EXPECT_EQ(UserData::CurrentLevel(), 10);

  panel->CloseRateOnClick();
  Seconds(0.2);
  EXPECT_EQ(UserData::CurrentLevel(), 11);
  EXPECT_EQ(Manager::level_number, 11);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(manager->isPaused());
  EXPECT_TRUE(gNextLevels.empty());  // the grant's way on posts no NextLevel
}

TEST_F(ManagerTest, WinningLevelFiveGrantsTheSMG3AndLevelSixOffersATryGun) {
  Load(5);
  manager->LoadNextLevel();
  Seconds(2.1);
  RewardSceneManager* panel = manager->reward_object.Get();
  EXPECT_TRUE(panel->UI->activeSelf());
  EXPECT_TRUE(panel->reward_list[0]->activeInHierarchy());  // the SMG3 showcase
  EXPECT_FALSE(manager->GunRoot->activeSelf());
  EXPECT_FALSE(manager->LevelRoot->activeSelf());
  EXPECT_FALSE(manager->old_ui_root->activeSelf());
  EXPECT_FALSE(shop->gameObject()->activeSelf());
  EXPECT_EQ(manager->GetCurrentGunFromPrefs(), GunName::SMG3);
  EXPECT_EQ(Manager::GetGunBeforeAds(), GunName::SMG3);
  EXPECT_EQ(manager->gunRewardList, (std::vector<GunName>{GunName::PISTON1, GunName::SMG3}));
  EXPECT_EQ(manager->current_gun_name, GunName::SMG3);
  EXPECT_EQ(Manager::gun_type, GunType::AK);
  EXPECT_EQ(shop->ButtonState(GunIndex(GunName::SMG3)), WeaponButtonState::Selected);
  EXPECT_EQ(UserData::CurrentLevel(), 5);

  // The display covers the screen: taps on it fire nothing.
  const int shots = Shots(), inFlight = BulletsInFlight();
  const size_t buzzes = vibrations.size();
  InputScript().Tap(0, kOpenSky).Hold(10, kOpenSky, 20);
  Frames(40);
  EXPECT_EQ(Shots(), shots);
  EXPECT_EQ(BulletsInFlight(), inFlight);
  EXPECT_EQ(vibrations.size(), buzzes);

  // Three seconds of display, then level 6 in place.
  Frames(130);
  EXPECT_EQ(UserData::CurrentLevel(), 5);
  ASSERT_TRUE(Engine::RunUntil([] { return UserData::CurrentLevel() == 6; }, 20));
  EXPECT_EQ(Manager::level_number, 6);
  EXPECT_FALSE(panel->UI->activeSelf());
  EXPECT_TRUE(manager->GunRoot->activeSelf());
  EXPECT_TRUE(manager->LevelRoot->activeSelf());
  EXPECT_TRUE(manager->old_ui_root->activeSelf());
  EXPECT_TRUE(gNextLevels.empty());  // no NextLevel post on a grant
  EXPECT_TRUE(gTryGuns.empty());
  Frames(1);
  ASSERT_EQ(gTryGuns.size(), 1u);
  EXPECT_NE(gTryGuns[0].gunName, GunName::SMG3);
}

// ------------------------------------------------------------------------------------------------
// Firing

TEST_F(ManagerTest, AHeldAutomaticGunFiresFifteenShotsInOneSecond) {
  Load();
  Equip(GunName::SMG1);
  ASSERT_EQ(Manager::gun_type, GunType::AK);
  InputScript().Hold(0, kOpenSky, 61);
  Frames(60);
  EXPECT_EQ(Shots(), 15);  // frames 0, 4, ..., 56
  Frames(10);
  EXPECT_EQ(Shots(), 16);  // frame 60, then released
}

TEST_F(ManagerTest, ShotgunPelletsFollowTheChargeAndItsSpreadStaysInRange) {
  Load();
  Equip(GunName::SHOTGUN1);
  struct Case {
    int framesSincePrevious;
    int pellets;
  };
  InputScript().Tap(0, kOpenSky);
  Frames(2);
  // 0.5 s: charge 0.357; consecutive frames: none; 1.5 s and more: a full ten.
  for (const Case& c : {Case{30, 3}, Case{1, 0}, Case{90, 10}, Case{120, 10}}) {
    SCOPED_TRACE(c.framesSincePrevious);
    Frames(c.framesSincePrevious - 2);
    const int shots = Shots(), inFlight = BulletsInFlight();
    InputScript().Tap(0, kOpenSky);
    Frames(1);
    EXPECT_EQ(Shots() - shots, 1);
    EXPECT_EQ(BulletsInFlight() - inFlight, 1 + c.pellets);
    EXPECT_FLOAT_EQ(manager->currentTimeReloaded, 0.0f);
    Frames(1);
  }
}

TEST_F(ManagerTest, SingleShotGunsFireOncePerTouchDown) {
  Load();
  for (GunName gun : {GunName::PISTON1, GunName::LAUNCHER1}) {
    SCOPED_TRACE(ToString(gun));
    Equip(gun);
    const int before = Shots();
    InputScript().Tap(0, kOpenSky).Hold(10, kOpenSky, 40).Tap(60, kOpenSky);
    Frames(70);
    EXPECT_EQ(Shots() - before, 3);
  }
  EXPECT_EQ(std::count(vibrations.begin(), vibrations.end(), 50), 6);
}

TEST_F(ManagerTest, AShotTurnsTheGunWithoutTiltAndMovesTheAimingMark) {
  Load();
  // Hold the view still, so the aim can be checked against the camera afterwards.
  GameObject::FindObjectOfType<CameraManager>()->SetEnabled(false);
  InputScript().Tap(0, kOpenSky);
  Frames(1);
  // The bullet went out toward the world point 100 in front of the camera under the touch.
  const Vector3 aim = manager->mainCamera->ScreenToWorldPoint({kOpenSky.x, kOpenSky.y, 100});
  const auto& bullets = manager->_bulletManager->bullets();
  ASSERT_FALSE(bullets.empty());
  EXPECT_NEAR(Vector3::Distance(bullets[0]->lookAtPos, aim), 0.0f, 1e-3f);

  const Quaternion q = manager->GunRotate->transform()->localRotation();
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_NE(q, Quaternion::Identity());
  GameObject* sign = manager->targetSign.Get();
  EXPECT_TRUE(sign->activeSelf());
  const Rect mark = RectTransformUtility::ScreenRect(sign->GetComponent<RectTransform>());
  EXPECT_NEAR(mark.x + mark.width / 2, kOpenSky.x, 0.01f);
  EXPECT_NEAR(mark.y + mark.height / 2, kOpenSky.y, 0.01f);
  // The mark fades from full opacity.
  const float alpha = sign->GetComponent<Image>()->color.a;
  EXPECT_GT(alpha, 0.9f);
  EXPECT_LT(alpha, 1.0f);
  Frames(60);
  EXPECT_LT(sign->GetComponent<Image>()->color.a, 0.01f);
}

TEST_F(ManagerTest, TouchesOnAShownHudButtonDoNotShoot) {
  Load();
  Equip(GunName::SMG1);
  Frames(1);
  RectTransform* mark = manager->targetSign->GetComponent<RectTransform>();
  const Vector2 markAt = mark->anchoredPosition;
  manager->_replayButton->gameObject()->SetActive(true);
  for (const Ref<RectTransform>* button :
       {&manager->_replayButton, &manager->_settingButton, &manager->_weaponMenuButton}) {
    InputScript().Hold(0, Centre(*button), 20);
    Frames(22);
    // A click on the settings button opens the settings, a pause that would hide the next hold's fault.
    manager->_settingPanel->gameObject()->SetActive(false);
  }
  EXPECT_EQ(Shots(), 0);
  EXPECT_EQ(mark->anchoredPosition, markAt);
  // The hold on the shop button clicked it: close the shop.
  shop->OnClickClose();
  Frames(10);

  // The test replay button is hidden at start (as it is here again): a hidden control takes no touch.
  manager->_replayButton->gameObject()->SetActive(false);
  InputScript().Tap(0, Centre(manager->_replayButton));
  Frames(2);
  EXPECT_EQ(Shots(), 1);

  // Tests may move a button; its edges count as inside.
  RectTransform* setting = manager->_settingButton.Get();
  setting->anchorMin = setting->anchorMax = {0, 0};
  setting->pivot = {0, 0};
  setting->anchoredPosition = {300, 500};
  setting->sizeDelta = {100, 50};
  Equip(GunName::PISTON1);
  InputScript().Tap(0, {400, 550}).Tap(2, {300, 500}).Tap(4, {401, 550});
  Frames(6);
  EXPECT_EQ(Shots(), 2);
  manager->_settingPanel->gameObject()->SetActive(false);
}

TEST_F(ManagerTest, PausedOrStoppedTimeHidesTheMarkAndFiresNothing) {
  Load();
  InputScript().Tap(0, kOpenSky);
  Frames(2);
  ASSERT_EQ(Shots(), 1);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  InputScript().Tap(0, kOpenSky);
  Frames(2);
  EXPECT_FALSE(manager->targetSign->activeSelf());
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  Time::SetTimeScale(0);
  InputScript().Tap(0, kOpenSky);
  Frames(2);
  Time::SetTimeScale(1);
  EXPECT_EQ(Shots(), 1);
  EXPECT_FALSE(manager->targetSign->activeSelf());
}

// A held automatic trigger let go while paused, or over a HUD button, fires nothing afterwards.
TEST_F(ManagerTest, TheAutomaticTriggerIsLetGoWhereverTheReleaseComes) {
  struct Case {
    const char* name;
    bool pausedAtRelease;
    bool overButton;
  };
  for (const Case& c : {Case{"paused", true, false}, Case{"over the settings button", false, true}}) {
    SCOPED_TRACE(c.name);
    Load();
    Equip(GunName::SMG1);
    InputScript script;
    script.Press(0, kOpenSky);
    if (c.overButton) script.MoveTo(9, Centre(manager->_settingButton));
    script.Release(10);
    // A pointer that moves on after the release (a mouse) shows any fault.
    script.MoveTo(12, kOpenSky);
    Frames(5);
    if (c.pausedAtRelease) EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
    Frames(6);
    if (c.pausedAtRelease) EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
    const int shots = Shots();
    EXPECT_GE(shots, 1);
    Frames(30);
    EXPECT_EQ(Shots(), shots);
    EXPECT_FALSE(manager->holding);
  }
}

TEST_F(ManagerTest, TheWeaponMenuButtonOpensTheShopAndStopsItsAlert) {
  Load();
  LogCapture log;
  manager->OnWeaponMenuButtonClick();
  EXPECT_TRUE(log.Contains("Onclick gun"));
  EXPECT_TRUE(shop->process->gameObject()->activeSelf());
  EXPECT_TRUE(manager->isPaused());
  EXPECT_FALSE(manager->_weaponMenuAlert->IsAlerting());
  InputScript().Tap(0, kOpenSky);
  Frames(2);
  EXPECT_EQ(Shots(), 0);
  shop->OnClickClose();
  EXPECT_FALSE(manager->isPaused());
}

TEST_F(ManagerTest, LosingFocusStopsTheAutomaticGun) {
  Load();
  Equip(GunName::SMG1);
  InputScript().Press(0, kOpenSky).Focus(10, false);
  Frames(40);
  EXPECT_EQ(Shots(), 3);  // frames 0, 4, 8
  EXPECT_FALSE(manager->holding);
}

TEST_F(ManagerTest, ASelectedGunIndexOutsideTheCatalogueChangesNothing) {
  Load();
  LogCapture log;
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, 99);
  EXPECT_TRUE(log.ContainsPrefix("SelectNewGun: no gun at index 99"));
  EXPECT_EQ(manager->current_gun_name, GunName::PISTON1);
  // A name the catalogue lacks keeps the gun in hand, and only the name follows.
  manager->LoadGun(GunName::none);
  EXPECT_EQ(manager->current_gun_name, GunName::none);
  EXPECT_EQ(Manager::gun_type, GunType::PISTON);
  EXPECT_EQ(manager->currentGun->gunName, GunName::PISTON1);
}

}  // namespace

namespace {

// A player taps a balloon where it is drawn. The shot leaves the muzzle, below the line of sight,
// toward a point far down the touch ray, so the gun must sit close enough to the camera for that
// shot to pass through the balloon it was aimed at. Each balloon of the first level's figure, from a
// fresh level each time.
TEST_F(ManagerTest, ATapOnABalloonOfTheFirstFigurePopsIt) {
  Load();
  Frames(150);
  std::vector<std::string> names;
  for (Balloon* b : GameObject::FindObjectsOfType<Balloon>()) names.push_back(b->gameObject()->name());
  ASSERT_GE(names.size(), 5u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Load();
    Frames(150);
    Balloon* target = nullptr;
    for (Balloon* b : GameObject::FindObjectsOfType<Balloon>())
      if (b->gameObject()->name() == name) target = b;
    ASSERT_TRUE(target);
    const Vector3 s = manager->mainCamera->WorldToScreenPoint(target->transform()->position());
    InputScript().Tap(0, {s.x, s.y});
    Frames(45);
    EXPECT_TRUE(target->isExploded);
  }
}

}  // namespace
