/*
 * Runs the level loop: LoadCurrentLevel builds the stored level, and play ends in LoadNextLevel
 * for a win or LoseAndResetLevel for a loss. Each of these raises a flag against repeats, shows
 * its label and starts a coroutine that waits and finally leads back to LoadCurrentLevel, a win by
 * way of AdvanceLevel, which stores the new level first. Awake has to run before OnEnable, since
 * the first level is built there with the components Awake looked up. The two flags, level_number,
 * sessionLevel and the saved gun are the state these steps share.
 */
#include "game/gameflow/Manager.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsController.h"
#include "game/audio/AudioManager.h"
#include "game/combat/AlertFX.h"
#include "game/combat/Boss.h"
#include "game/combat/BulletManager.h"
#include "game/combat/GunData.h"
#include "game/combat/GunManager.h"
#include "game/combat/HealthBar.h"
#include "game/combat/LevelBoss.h"
#include "game/combat/PathData.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventManager.h"
#include "game/core/ExtensionClass.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/ProgressGaugeManager.h"
#include "game/playerdata/UserData.h"
#include "game/services/GameAnalytics.h"
#include "game/settings/SettingPanel.h"
#include "game/settings/Vibration.h"
#include "game/weapons/NewWeaponShopManager.h"
#include "game/weapons/RewardSceneManager.h"

using engine::Log;

namespace {

engine::Registrar reg([] {
  // Many references marked Required, such as _mapManager and YouBeatText, are dereferenced below
  // without a null test. The RocketManager and the gun animator are looked up in Awake instead,
  // and their users do test them.
  engine::RegisterComponent<Manager>("Manager")
      .Required("_completeLabel", &Manager::_completeLabel)
      .Required("_failLabel", &Manager::_failLabel)
      .Required("_settingPanel", &Manager::_settingPanel)
      .Required("_audioManager", &Manager::_audioManager)
      .Required("_weaponSelectManager", &Manager::_weaponSelectManager)
      .Required("_progressGaugeManager", &Manager::_progressGaugeManager)
      .Required("_HealthBar", &Manager::_HealthBar)
      .Required("YouBeatText", &Manager::YouBeatText)
      .Required("LevelRoot", &Manager::LevelRoot)
      .Required("GunRoot", &Manager::GunRoot)
      .Required("old_ui_root", &Manager::old_ui_root)
      .Required("BoxPlayer", &Manager::BoxPlayer)
      .Required("reward_object", &Manager::reward_object)
      .Required("direct_light", &Manager::direct_light)
      .Required("mainCanvas", &Manager::mainCanvas)
      .Required("Zigzag", &Manager::Zigzag)
      .Required("Curve", &Manager::Curve)
      .Required("GunRotate", &Manager::GunRotate)
      .Required("muzzleTransform", &Manager::muzzleTransform)
      .Required("mainCamera", &Manager::mainCamera)
      .Required("Flashy", &Manager::Flashy)
      .Required("BulletParticle", &Manager::BulletParticle)
      .Required("MuzzleFire", &Manager::MuzzleFire)
      .Required("targetSign", &Manager::targetSign)
      .Required("_weaponMenuButton", &Manager::_weaponMenuButton)
      .Required("_replayButton", &Manager::_replayButton)
      .Required("_settingButton", &Manager::_settingButton)
      .Required("_weaponMenuAlert", &Manager::_weaponMenuAlert)
      .Field("bulletsPerShoot_shortgun", &Manager::bulletsPerShoot_shortgun)
      .Field("rangeBullets_shortgun", &Manager::rangeBullets_shortgun)
      .Required("_mapManager", &Manager::_mapManager)
      .Required("_bulletManager", &Manager::_bulletManager);
});
// The class-wide fields start every run as the process started.
engine::StateRegistrar resetStatics(engine::StateScope::Run, "Manager", [] {
  // Statics outlive the scene's objects. Without this reset a second run in the same process would
  // go on with the old sessionLevel, and the rating prompt would come at the wrong win.
  Manager::Instance = nullptr;
  Manager::level_number = 0;
  Manager::is_boss_mode = false;
  Manager::sessionLevel = 0;
  Manager::gun_type = GunType::AK;
});

// The light's colour while a lost level waits to be rebuilt.
constexpr engine::Color kLossLight{0.254f, 0.255f, 0.227f, 0.255f};
constexpr int kFirstMilestoneLevel = 5;
constexpr int kSecondMilestoneLevel = 10;
constexpr int kFirstTryLevel = 2;
constexpr double kSecondsPerDay = 86400.0;

template <class T>
engine::ParticleSystem* ParticlesOf(const engine::Ref<T>& object) {
  return object->template GetComponent<engine::ParticleSystem>();
}

// Share of the local day gone by, in percent.
double ShareOfDayElapsed() {
  // The remainder drops the date and leaves the time since midnight: 18:00 is 64,800 of 86,400
  // seconds, which gives 75.
  const engine::DateTime now = engine::DateTime::Now();
  const double seconds = static_cast<double>(now.Ticks() % engine::DateTime::TicksPerDay) /
                         static_cast<double>(engine::DateTime::TicksPerSecond);
  return seconds / kSecondsPerDay * 100.0;
}

// The SelectNewGun handler among the two LoadGun overloads.
EventHandler SelectNewGunHandler(Manager* manager) {
  // The cast picks the overload that takes an EventParam. OnEnable and OnDestroy both build their
  // handler here, so the one removed matches the one registered.
  return EventHandler(manager, static_cast<void (Manager::*)(const EventParam&)>(&Manager::LoadGun));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void Manager::Awake() {
  Instance = this;
  _targetImage = targetSign->GetComponent<engine::Image>();
  _skyBoxes = engine::Resources::LoadAll<engine::Material>("Skyboxes");
  number_of_sky_box = static_cast<int>(_skyBoxes.size());
  _flashParticle = ParticlesOf(Flashy);
  _bulletParticle = ParticlesOf(BulletParticle);
  _muzzleParticle = ParticlesOf(MuzzleFire);
  _gunRootAnimator = GunRoot->GetComponent<engine::Animator>();
  // Found by search and not wired in the scene, so it may be null; each use tests it.
  _rocketManager = engine::GameObject::FindObjectOfType<RocketManager>();
}

void Manager::OnEnable() {
  // Registration and the first level load happen once per object. Enabling it again must neither
  // add the listeners a second time nor rebuild the level in play.
  if (_firstEnableDone) return;
  _firstEnableDone = true;
  EventDispatcher* bus = EventDispatcher::Instance();
  bus->RegisterListener(EventID::Pause, this, &Manager::PauseGame);
  bus->RegisterListener(EventID::SelectNewGun, SelectNewGunHandler(this));
  if (EventManager* events = EventManager::Instance().Get())
    events->BossOnHit.Add(this, &Manager::CheckHealthOnHitCallback);
  // Tells OnDestroy that there are registrations to take back; an object destroyed before its
  // first enabling has none.
  _listening = true;
  lockAGunWhenEndLevels.clear();
  LoadCurrentLevel();
  // The saved gun comes into hand once the level is built.
  LoadGun(GetCurrentGunFromPrefs());
  gunRewardList.clear();
  ReInitGunRewardList();
}

void Manager::OnDestroy() {
  if (!_listening) return;
  EventDispatcher* bus = EventDispatcher::Instance();
  bus->RemoveListener(EventID::Pause, this, &Manager::PauseGame);
  bus->RemoveListener(EventID::SelectNewGun, SelectNewGunHandler(this));
  if (EventManager* events = EventManager::Instance().Get())
    events->BossOnHit.Remove(this, &Manager::CheckHealthOnHitCallback);
  _listening = false;
}

// ---------------------------------------------------------------------------------------------------
// Level flow

void Manager::LoadCurrentLevel() {
  ShowProgressGauge(true);
  // Statistics start afresh with each load, including the replay of a lost level. Whoever reports
  // on the old level must have taken its figures by now.
  _userAnalyticParam = UserAnalyticParam(0);
  // The previous level's number still stands here (0 at the first load).
  engine::Rng skyPick(static_cast<uint64_t>(engine::DateTime::Now().Millisecond() + level_number));
  level_number = UserData::CurrentLevel();
  if (RocketManager* rockets = _rocketManager.Get()) rockets->HideAllRocket();

  // Levels 5, 10, 15 and so on are boss levels. This is settled before SetUpLevel, which is told
  // the mode, and it also decides whether the HUD health bar is reset and shown.
  is_boss_mode = level_number % kBossEvery == 0;
  if (is_boss_mode) _HealthBar->HealthReset();
  _HealthBar->gameObject()->SetActive(is_boss_mode);

  _mapManager->SetUpLevel(is_boss_mode);
  if (RocketManager* rockets = _rocketManager.Get()) rockets->HideAllRocket();

  // A scene without sky materials keeps the sky it has.
  if (number_of_sky_box > 0)
    engine::RenderSettings::SetSkybox(_skyBoxes[static_cast<size_t>(skyPick.Range(0, number_of_sky_box))]);
  _progressGaugeManager->RefreshUI();
  // Lowered only after the map is built: when a lost level is reloaded, further losses reported
  // while SetUpLevel runs are still ignored.
  is_reseting_level = false;
  PlayGunState("GunRun1");
  GameAnalytics::LogGamePlayData(UserData::CurrentLevel(), GAMEPLAY_STATE::START_LEVEL, nullptr);
  // Taken after the build, so the time spent setting up the map does not count as play time.
  timeStartLevel = static_cast<float>(engine::Time::realtimeSinceStartup());
  StartCoroutine(ResetKilledEnemy());
  EventTryGun();
}

engine::Coroutine Manager::ResetKilledEnemy() {
  // The wait gives those late reports time to arrive, so KilledEnemies effectively counts from one
  // second after the load.
  co_await ExtensionClass::GetWaitForSeconds(kResetKilledSeconds);
  // The enemies of the previous map report themselves killed as they go; those counts are not ours.
  _mapManager->KilledEnemies = 0;
}

void Manager::EventTryGun() {
  // An offer clears canSuggest and a win sets it again, so replaying a lost level after an offer
  // does not bring another.
  if (!canSuggest) return;
  Log::InfoF("try gun {}", level_number);
  // Even levels from 2 on qualify: 2, 4, 6 and so on, boss level 10 among them.
  if (level_number >= kFirstTryLevel && level_number % 2 == 0) StartCoroutine(RandomGunToTry());
}

engine::Coroutine Manager::RandomGunToTry() {
  // At the first load OnEnable brings the saved gun into hand only after LoadCurrentLevel returns.
  // Waiting a frame lets that happen before the gun in hand is left out of the choice.
  co_await engine::NextFrame();
  NewWeaponShopManager* shop = _weaponSelectManager.Get();
  std::vector<GunName> others;
  for (GunName gun : shop->tryGunList)
    if (gun != current_gun_name) others.push_back(gun);
  if (others.empty()) co_return;
  // The upper bound is exclusive: three candidates give an index from 0 to 2. The empty list has
  // already been turned away, so the range holds at least one value.
  const GunName pick = others[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(others.size())))];
  const Gun* offered = shop->GetGunByName(pick);
  if (!offered) {
    // Offering it would hide the HUD with nothing to bring it back.
    Log::ErrorF("Try gun {} is not in the gun catalogue; no offer", ToString(pick));
    co_return;
  }
  ShowMainCanvas(false);
  canSuggest = false;
  EventDispatcher::Instance()->PostEvent(EventID::TryGun, *offered);
}

void Manager::LoadNextLevel() {
  // Two last enemies removed in one frame both report the level empty: a level is won once.
  if (is_winning_level) return;
  is_winning_level = true;
  const UserAnalyticParam won = CalculateUserData(1);
  // The stored level is still the one just won, because AdvanceLevel raises it only after the
  // waits.
  GameAnalytics::LogGamePlayData(UserData::CurrentLevel(), GAMEPLAY_STATE::WIN, &won);
  // The ad gets an empty callback, so nothing in the win sequence waits for it; WinWait keeps its
  // own time.
  if (AdsController* ads = AdsController::Instances.Get())
    ads->ShowInterstitial([] {}, InterstitialPositionType::Level_Complete);
  ShowProgressGauge(false);
  ShowLabel(_completeLabel, true);
  canSuggest = true;
  // Counted before SuggestRateUsThen reads it, so the tenth win sees 10.
  ++sessionLevel;
  {
    // The level before a boss level.
    const bool show = level_number % kBossEvery == kBossEvery - 1;
    // Shown after levels 4, 9, 14 and so on. The figure comes from the clock alone: at 18:00 the
    // text says 75.00%.
    if (show) YouBeatText->text = fmt::format("You beat {:.2f}% of players today!", ShareOfDayElapsed());
    YouBeatText->gameObject()->SetActive(show);
  }
  PlaySound("LevelComplete");
  PlayGunState("Joy1");
  StartCoroutine(WinWait());
}

engine::Coroutine Manager::WinWait() {
  co_await ExtensionClass::GetWaitForSeconds(kLevelEndWaitSeconds);
  // A shop or panel opened meanwhile holds the next level back until it closes.
  if (_pause) co_await engine::WaitWhile([this] { return _pause; });
  UnlockGunByLevel();
}

void Manager::UnlockGunByLevel() {
  // level_number keeps the won level until the next LoadCurrentLevel, so the milestones are tested
  // against the level just finished. Both grant a gun and go on through GunRewardWait; other
  // levels go straight to NextLevel.
  if (level_number == kFirstMilestoneLevel)
    LoadNextLevelAfterUnlockGun(GunName::SMG3);
  else if (level_number == kSecondMilestoneLevel)
    LoadNextLevelAfterUnlockGun(GunName::SMG5);
  else
    NextLevel();
}

void Manager::LoadNextLevelAfterUnlockGun(GunName gun) {
  reward_object->gameObject()->SetActive(true);
  reward_object->ShowGunReward(ToString(gun));
  // The display covers the screen like any panel: nothing fires or moves under it. Closing the
  // reward overlay lets go of the pause.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  SetRootsActive(false);
  // The grant is stored as the gun in use, so the next start of the scene, which loads the saved
  // gun in OnEnable, brings it back into hand.
  SaveCurrentGunToPrefs(gun);
  GunManager* guns = GunManager::Instance().Get();
  const int id = guns ? guns->GetGunIdByGunName(gun) : -1;
  _weaponSelectManager->UnLockAButton(id);
  _weaponSelectManager->SelectAButton(id);
  AddGunReward(gun);
  LoadGun(gun);
  SetGunBeforeAds(gun);
  _weaponSelectManager->gameObject()->SetActive(false);
  StartCoroutine(GunRewardWait());
}

engine::Coroutine Manager::GunRewardWait() {
  co_await ExtensionClass::GetWaitForSeconds(kGunRewardSeconds);
  ShowLabel(_completeLabel, false);
  reward_object->CloseRewardOverlay();
  // The roots have to be active again before AdvanceLevel, which builds the next level and plays a
  // state on GunRoot's animator.
  SetRootsActive(true);
  // The player sees the new gun first, then the rating prompt of the tenth win, if it is one.
  SuggestRateUsThen(&Manager::AdvanceLevel);
}

void Manager::NextLevel() {
  ShowLabel(_completeLabel, false);
  SuggestRateUsThen(&Manager::EventNextLevel);
}

void Manager::SuggestRateUsThen(void (Manager::*next)()) {
  // The log shows the win count modulo ten, so the tenth win appears as 0.
  Log::InfoF("session {}", sessionLevel % kWinsBeforeRateUs);
  SettingPanel* panel = _settingPanel.Get();
  // An equality and not a modulo: the prompt comes at the tenth win of the run and not again at
  // the twentieth. The next level then waits for the panel's callback, with is_winning_level still
  // set.
  if (sessionLevel == kWinsBeforeRateUs) {
    panel->gameObject()->SetActive(true);
    // The panel may hold the callback longer than this object lives. Through the Ref, a call that
    // comes after the Manager is gone does nothing.
    engine::Ref<Manager> self(this);
    panel->SuggestRateUs([self, next] {
      if (Manager* manager = self.Get()) (manager->*next)();
    });
    return;
  }
  (this->*next)();
}

void Manager::EventNextLevel() {
  // The level is loaded before the event goes out, so listeners already see the new level_number.
  // The event carries the saved gun's index, or -1 without a GunManager. The milestone route skips
  // this event, having put its gun in hand itself.
  AdvanceLevel();
  GunManager* guns = GunManager::Instance().Get();
  const int saved = guns ? guns->GetGunIdByGunName(GetCurrentGunFromPrefs()) : -1;
  EventDispatcher::Instance()->PostEvent(EventID::NextLevel, saved);
}

void Manager::AdvanceLevel() {
  // Opened only here, after the wait and the prompts, so repeated reports of the old level's end
  // cannot advance two levels.
  is_winning_level = false;
  const int level = UserData::CurrentLevel();
  // The last level the store can hold is played again.
  UserData::SetCurrentLevel(level < UserData::kMaxLevel ? level + 1 : level);
  LoadCurrentLevel();
}

void Manager::LoseAndResetLevel(LossReason reason) {
  // A loss is handled once per level load.
  if (is_reseting_level) return;
  is_reseting_level = true;
  // Set before the label appears, so the fail screen finds the reason of this loss and not of the
  // one before.
  lossReason = reason;
  ShowLabel(_failLabel, true);
  Vibration::Vibrate(kLossVibrateMs);
  direct_light->color = kLossLight;
  StartCoroutine(LossWait());
  // LossWait is already started, but it waits 2 s before LoadCurrentLevel clears the statistics,
  // so these figures still belong to the lost level.
  const UserAnalyticParam lost = CalculateUserData(0);
  GameAnalytics::LogGamePlayData(UserData::CurrentLevel(), GAMEPLAY_STATE::LOSE, &lost);
}

engine::Coroutine Manager::LossWait() {
  // Unlike WinWait, this does not look at _pause: the level is rebuilt after the wait even if a
  // screen is open.
  co_await ExtensionClass::GetWaitForSeconds(kLevelEndWaitSeconds);
  ShowLabel(_failLabel, false);
  direct_light->color = engine::Color::White();
  // The stored level was not touched, so the same level is built again.
  LoadCurrentLevel();
}

// Fills the level's statistics and returns a copy, which stays valid when the next load resets the
// member. isWin doubles as the kill count on a boss level: 1 for a win, 0 for a loss, and that 0
// makes the division below one by zero too. On a normal level a FireTime of 60 with 30 kills gives
// 2 per enemy.
UserAnalyticParam Manager::CalculateUserData(int isWin) {
  _userAnalyticParam.PlayTime = static_cast<float>(engine::Time::realtimeSinceStartup()) - timeStartLevel;
  _userAnalyticParam.EnemyKilled = static_cast<float>(is_boss_mode ? isWin : _mapManager->KilledEnemies);
  // A level won without a kill divides by zero; the infinity or NaN goes out as it is.
  _userAnalyticParam.FirePerEnemy = _userAnalyticParam.FireTime / _userAnalyticParam.EnemyKilled;
  Log::InfoF("Hai user data time {} fire {} per {} enemy", _userAnalyticParam.PlayTime, _userAnalyticParam.FireTime,
             _userAnalyticParam.EnemyKilled);
  return _userAnalyticParam;
}

void Manager::ShowMainCanvas(bool show) { mainCanvas->gameObject()->SetActive(show); }

// Answers the BossOnHit event by copying the level boss's class-wide health to the HUD bar; it
// deals no damage itself.
void Manager::CheckHealthOnHitCallback() {
  HealthBar* bar = _HealthBar.Get();
  // The bar follows the level boss controller. A boss of the other kind shows its own bar and hid
  // this one: the class-wide health is not its health.
  if (engine::GameObject::FindObjectOfType<Boss>()) return;
  bar->SetMaxHealth(LevelBoss::max_health_level);
  bar->SetHealth(LevelBoss::health_level);
}

// ---------------------------------------------------------------------------------------------------
// The scene objects the level reaches through LevelState

engine::GameObject* Manager::PlayerBox() const { return BoxPlayer.Get(); }

HealthBar* Manager::HudHealthBar() const { return _HealthBar.Get(); }

engine::Canvas* Manager::HudCanvas() const { return mainCanvas.Get(); }

PathData* Manager::FlightPath(bool zigzag) const { return zigzag ? Zigzag.Get() : Curve.Get(); }

NewWeaponShopManager* Manager::WeaponShop() const { return _weaponSelectManager.Get(); }

void Manager::PlayGunState(const char* state) {
  // The lookup in Awake may have found no Animator on GunRoot; the gun then just plays no state.
  if (engine::Animator* animator = _gunRootAnimator.Get()) animator->Play(state);
}

void Manager::ShowProgressGauge(bool show) { _progressGaugeManager->gameObject()->SetActive(show); }

void Manager::ShowLabel(const engine::Ref<engine::Transform>& label, bool show) {
  label->gameObject()->SetActive(show);
}

void Manager::SetRootsActive(bool active) {
  // The list holds pointers because an initializer list of Ref values would copy each one.
  for (const engine::Ref<engine::GameObject>* root : {&GunRoot, &old_ui_root, &LevelRoot}) (*root)->SetActive(active);
}

void Manager::PlaySound(std::string_view name) { _audioManager->Play(name); }
