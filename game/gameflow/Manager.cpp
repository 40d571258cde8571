#include "game/gameflow/Manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/RenderSettings.h"
#include "game/ads/AdsController.h"
#include "game/audio/AudioManager.h"
#include "game/combat/AlertFX.h"
#include "game/combat/Boss.h"
#include "game/combat/BulletManager.h"
#include "game/combat/GunData.h"
#include "game/combat/GunManager.h"
#include "game/combat/HealthBar.h"
#include "game/combat/LevelBoss.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventManager.h"
#include "game/core/ExtensionClass.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/PathData.h"
#include "game/gameflow/ProgressGaugeManager.h"
#include "game/playerdata/UserData.h"
#include "game/services/GameAnalytics.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/settings/SettingPanel.h"
#include "game/settings/Vibration.h"
#include "game/weapons/NewWeaponShopManager.h"
#include "game/weapons/RewardSceneManager.h"

using engine::Log;

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<Manager>("Manager")
      .Field("_completeLabel", &Manager::_completeLabel)
      .Field("_failLabel", &Manager::_failLabel)
      .Field("_settingPanel", &Manager::_settingPanel)
      .Field("_audioManager", &Manager::_audioManager)
      .Field("_weaponSelectManager", &Manager::_weaponSelectManager)
      .Field("_progressGaugeManager", &Manager::_progressGaugeManager)
      .Field("_HealthBar", &Manager::_HealthBar)
      .Field("YouBeatText", &Manager::YouBeatText)
      .Field("LevelRoot", &Manager::LevelRoot)
      .Field("GunRoot", &Manager::GunRoot)
      .Field("old_ui_root", &Manager::old_ui_root)
      .Field("BoxPlayer", &Manager::BoxPlayer)
      .Field("reward_object", &Manager::reward_object)
      .Field("direct_light", &Manager::direct_light)
      .Field("mainCanvas", &Manager::mainCanvas)
      .Field("Zigzag", &Manager::Zigzag)
      .Field("Curve", &Manager::Curve)
      .Field("GunRotate", &Manager::GunRotate)
      .Field("muzzleTransform", &Manager::muzzleTransform)
      .Field("mainCamera", &Manager::mainCamera)
      .Field("Flashy", &Manager::Flashy)
      .Field("BulletParticle", &Manager::BulletParticle)
      .Field("MuzzleFire", &Manager::MuzzleFire)
      .Field("targetSign", &Manager::targetSign)
      .Field("_weaponMenuButton", &Manager::_weaponMenuButton)
      .Field("_replayButton", &Manager::_replayButton)
      .Field("_settingButton", &Manager::_settingButton)
      .Field("_weaponMenuAlert", &Manager::_weaponMenuAlert)
      .Field("bulletsPerShoot_shortgun", &Manager::bulletsPerShoot_shortgun)
      .Field("rangeBullets_shortgun", &Manager::rangeBullets_shortgun)
      .Field("_mapManager", &Manager::_mapManager)
      .Field("_bulletManager", &Manager::_bulletManager);
});

// The light's colour while a lost level waits to be rebuilt.
constexpr engine::Color kLossLight{0.254f, 0.255f, 0.227f, 0.255f};
constexpr int kFirstMilestoneLevel = 5;
constexpr int kSecondMilestoneLevel = 10;
constexpr int kFirstTryLevel = 2;
constexpr double kSecondsPerDay = 86400.0;

template <class T>
engine::ParticleSystem* ParticlesOf(const engine::Ref<T>& object) {
  engine::GameObject* go = object.Get();
  return go ? go->template GetComponent<engine::ParticleSystem>() : nullptr;
}

// Share of the local day gone by, in percent.
double ShareOfDayElapsed() {
  const engine::DateTime now = engine::DateTime::Now();
  const double seconds = static_cast<double>(now.Ticks() % engine::DateTime::TicksPerDay) /
                         static_cast<double>(engine::DateTime::TicksPerSecond);
  return seconds / kSecondsPerDay * 100.0;
}

// The SelectNewGun handler among the two LoadGun overloads.
EventHandler SelectNewGunHandler(Manager* manager) {
  return EventHandler(manager, static_cast<void (Manager::*)(const EventParam&)>(&Manager::LoadGun));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void Manager::Awake() {
  Instance = this;
  if (engine::GameObject* sign = targetSign.Get()) _targetImage = sign->GetComponent<engine::Image>();
  _skyBoxes = engine::Resources::LoadAll<engine::Material>("Skyboxes");
  number_of_sky_box = static_cast<int>(_skyBoxes.size());
  _flashParticle = ParticlesOf(Flashy);
  _bulletParticle = ParticlesOf(BulletParticle);
  _muzzleParticle = ParticlesOf(MuzzleFire);
  if (engine::GameObject* rig = GunRoot.Get()) _gunRootAnimator = rig->GetComponent<engine::Animator>();
  _rocketManager = engine::GameObject::FindObjectOfType<RocketManager>();
}

void Manager::OnEnable() {
  if (_firstEnableDone) return;
  _firstEnableDone = true;
  EventDispatcher* bus = EventDispatcher::Instance();
  bus->RegisterListener(EventID::Pause, this, &Manager::PauseGame);
  bus->RegisterListener(EventID::SelectNewGun, SelectNewGunHandler(this));
  if (EventManager* events = EventManager::Instance().Get())
    events->BossOnHit.Add(this, &Manager::CheckHealthOnHitCallback);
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
  _userAnalyticParam = UserAnalyticParam(0);
  // The previous level's number still stands here (0 at the first load).
  engine::Rng skyPick(static_cast<uint64_t>(engine::DateTime::Now().Millisecond() + level_number));
  level_number = UserData::CurrentLevel();
  if (RocketManager* rockets = _rocketManager.Get()) rockets->HideAllRocket();

  is_boss_mode = level_number % kBossEvery == 0;
  if (HealthBar* bar = _HealthBar.Get()) {
    if (is_boss_mode) bar->HealthReset();
    bar->gameObject()->SetActive(is_boss_mode);
  }

  if (LevelMapManager* map = _mapManager.Get())
    map->SetUpLevel(is_boss_mode);
  else
    Log::Error("Manager has no level map: the level cannot be built");
  if (RocketManager* rockets = _rocketManager.Get()) rockets->HideAllRocket();

  // A scene without sky materials keeps the sky it has.
  if (number_of_sky_box > 0)
    engine::RenderSettings::SetSkybox(_skyBoxes[static_cast<size_t>(skyPick.Range(0, number_of_sky_box))]);
  if (ProgressGaugeManager* gauge = _progressGaugeManager.Get()) gauge->RefreshUI();
  is_reseting_level = false;
  PlayGunState("GunRun1");
  GameAnalytics::LogGamePlayData(UserData::CurrentLevel(), GAMEPLAY_STATE::START_LEVEL, nullptr);
  timeStartLevel = static_cast<float>(engine::Time::realtimeSinceStartup());
  StartCoroutine(ResetKilledEnemy());
  EventTryGun();
}

engine::Coroutine Manager::ResetKilledEnemy() {
  co_await ExtensionClass::GetWaitForSeconds(kResetKilledSeconds);
  // The enemies of the previous map report themselves killed as they go; those counts are not ours.
  if (LevelMapManager* map = _mapManager.Get()) map->KilledEnemies = 0;
}

void Manager::EventTryGun() {
  if (!canSuggest) return;
  Log::InfoF("try gun {}", level_number);
  if (level_number >= kFirstTryLevel && level_number % 2 == 0) StartCoroutine(RandomGunToTry());
}

engine::Coroutine Manager::RandomGunToTry() {
  co_await engine::NextFrame();
  NewWeaponShopManager* shop = _weaponSelectManager.Get();
  if (!shop) co_return;
  std::vector<GunName> others;
  for (GunName gun : shop->tryGunList)
    if (gun != current_gun_name) others.push_back(gun);
  if (others.empty()) co_return;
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
  GameAnalytics::LogGamePlayData(UserData::CurrentLevel(), GAMEPLAY_STATE::WIN, &won);
  if (AdsController* ads = AdsController::Instances.Get())
    ads->ShowInterstitial([] {}, InterstitialPositionType::Level_Complete);
  ShowProgressGauge(false);
  ShowLabel(_completeLabel, true);
  canSuggest = true;
  ++sessionLevel;
  if (engine::Text* beat = YouBeatText.Get()) {
    // The level before a boss level.
    const bool show = level_number % kBossEvery == kBossEvery - 1;
    if (show) beat->text = fmt::format("You beat {:.2f}% of players today!", ShareOfDayElapsed());
    beat->gameObject()->SetActive(show);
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
  if (level_number == kFirstMilestoneLevel)
    LoadNextLevelAfterUnlockGun(GunName::SMG3);
  else if (level_number == kSecondMilestoneLevel)
    LoadNextLevelAfterUnlockGun(GunName::SMG5);
  else
    NextLevel();
}

void Manager::LoadNextLevelAfterUnlockGun(GunName gun) {
  if (RewardSceneManager* panel = reward_object.Get()) {
    panel->gameObject()->SetActive(true);
    panel->ShowGunReward(ToString(gun));
  }
  // The display covers the screen like any panel: nothing fires or moves under it. Closing the
  // reward overlay lets go of the pause.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  SetRootsActive(false);
  SaveCurrentGunToPrefs(gun);
  GunManager* guns = GunManager::Instance().Get();
  const int id = guns ? guns->GetGunIdByGunName(gun) : -1;
  if (NewWeaponShopManager* shop = _weaponSelectManager.Get()) {
    shop->UnLockAButton(id);
    shop->SelectAButton(id);
  }
  AddGunReward(gun);
  LoadGun(gun);
  SetGunBeforeAds(gun);
  if (NewWeaponShopManager* shop = _weaponSelectManager.Get()) shop->gameObject()->SetActive(false);
  StartCoroutine(GunRewardWait());
}

engine::Coroutine Manager::GunRewardWait() {
  co_await ExtensionClass::GetWaitForSeconds(kGunRewardSeconds);
  ShowLabel(_completeLabel, false);
  if (RewardSceneManager* panel = reward_object.Get()) panel->CloseRewardOverlay();
  SetRootsActive(true);
  // The player sees the new gun first, then the rating prompt of the tenth win, if it is one.
  SuggestRateUsThen(&Manager::AdvanceLevel);
}

void Manager::NextLevel() {
  ShowLabel(_completeLabel, false);
  SuggestRateUsThen(&Manager::EventNextLevel);
}

void Manager::SuggestRateUsThen(void (Manager::*next)()) {
  Log::InfoF("session {}", sessionLevel % kWinsBeforeRateUs);
  SettingPanel* panel = _settingPanel.Get();
  if (sessionLevel == kWinsBeforeRateUs && panel) {
    panel->gameObject()->SetActive(true);
    engine::Ref<Manager> self(this);
    panel->SuggestRateUs([self, next] {
      if (Manager* manager = self.Get()) (manager->*next)();
    });
    return;
  }
  (this->*next)();
}

void Manager::EventNextLevel() {
  AdvanceLevel();
  GunManager* guns = GunManager::Instance().Get();
  const int saved = guns ? guns->GetGunIdByGunName(GetCurrentGunFromPrefs()) : -1;
  EventDispatcher::Instance()->PostEvent(EventID::NextLevel, saved);
}

void Manager::AdvanceLevel() {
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
  lossReason = reason;
  ShowLabel(_failLabel, true);
  Vibration::Vibrate(kLossVibrateMs);
  if (engine::Light* light = direct_light.Get()) light->color = kLossLight;
  StartCoroutine(LossWait());
  const UserAnalyticParam lost = CalculateUserData(0);
  GameAnalytics::LogGamePlayData(UserData::CurrentLevel(), GAMEPLAY_STATE::LOSE, &lost);
}

engine::Coroutine Manager::LossWait() {
  co_await ExtensionClass::GetWaitForSeconds(kLevelEndWaitSeconds);
  ShowLabel(_failLabel, false);
  if (engine::Light* light = direct_light.Get()) light->color = engine::Color::White();
  LoadCurrentLevel();
}

UserAnalyticParam Manager::CalculateUserData(int isWin) {
  _userAnalyticParam.PlayTime = static_cast<float>(engine::Time::realtimeSinceStartup()) - timeStartLevel;
  LevelMapManager* map = _mapManager.Get();
  _userAnalyticParam.EnemyKilled = static_cast<float>(is_boss_mode ? isWin : (map ? map->KilledEnemies : 0));
  // A level won without a kill divides by zero; the infinity or NaN goes out as it is.
  _userAnalyticParam.FirePerEnemy = _userAnalyticParam.FireTime / _userAnalyticParam.EnemyKilled;
  Log::InfoF("Hai user data time {} fire {} per {} enemy", _userAnalyticParam.PlayTime, _userAnalyticParam.FireTime,
             _userAnalyticParam.EnemyKilled);
  return _userAnalyticParam;
}

void Manager::ShowMainCanvas(bool show) {
  if (engine::Canvas* canvas = mainCanvas.Get()) canvas->gameObject()->SetActive(show);
}

void Manager::CheckHealthOnHitCallback() {
  HealthBar* bar = _HealthBar.Get();
  if (!bar) return;
  // The bar follows the level boss controller. A boss of the other kind shows its own bar and hid
  // this one: the class-wide health is not its health.
  if (engine::GameObject::FindObjectOfType<Boss>()) return;
  bar->SetMaxHealth(LevelBoss::max_health_level);
  bar->SetHealth(LevelBoss::health_level);
}

// ---------------------------------------------------------------------------------------------------
// Turns of guns unlocked by a rewarded ad

void Manager::CheckTurnRemaining() {
  const GunName saved = GetCurrentGunFromPrefs();
  if (saved == GetGunBeforeAds()) return;
  if (std::find(gunRewardList.begin(), gunRewardList.end(), saved) != gunRewardList.end()) return;
  NewWeaponShopManager* shop = _weaponSelectManager.Get();
  if (!shop || !shop->_gunData) return;
  const auto& guns = shop->_gunData->guns;
  for (size_t i = 0; i < guns.size(); ++i) {
    // A button unlocked by an ad keeps its turns left under the gun's "_ADS" key.
    const std::string key = GunAdsKey(guns[i].gunName);
    const bool unlockedByAd = engine::KeyValueStore::Instance().HasKey(key);
    const int turnsLeft = SDKPlayerPrefs::GetInt(key, 0);
    lockAGunWhenEndLevels.push_back({unlockedByAd && turnsLeft <= 1, static_cast<int>(i)});
  }
}

void Manager::LockGunWhenEndLevel(const LockAGunWhenEndLevel& entry) {
  NewWeaponShopManager* shop = _weaponSelectManager.Get();
  if (!shop || !shop->_gunData || entry.buttonID < 0 || entry.buttonID >= shop->gunCount()) return;
  if (entry.lockAgain) {
    ReturnGunAfterRunOutOfTurnTryByAds();
    shop->LockAButton(entry.buttonID);
    return;
  }
  const std::string key = GunAdsKey(shop->_gunData->guns[static_cast<size_t>(entry.buttonID)].gunName);
  const int turnsLeft = SDKPlayerPrefs::GetInt(key, 0) - 1;
  SDKPlayerPrefs::SetInt(key, turnsLeft);
  if (turnsLeft <= 0) shop->LockAButton(entry.buttonID);
}

void Manager::ReturnGunAfterRunOutOfTurnTryByAds() {
  const GunName before = GetGunBeforeAds();
  LoadGun(before);
  SaveCurrentGunToPrefs(before);
  GunManager* guns = GunManager::Instance().Get();
  if (NewWeaponShopManager* shop = _weaponSelectManager.Get(); shop && guns)
    shop->SelectAButton(guns->GetGunIdByGunName(before));
}

void Manager::PlayGunState(const char* state) {
  if (engine::Animator* animator = _gunRootAnimator.Get()) animator->Play(state);
}

void Manager::ShowProgressGauge(bool show) {
  if (ProgressGaugeManager* gauge = _progressGaugeManager.Get()) gauge->gameObject()->SetActive(show);
}

void Manager::ShowLabel(const engine::Ref<engine::Transform>& label, bool show) {
  if (engine::Transform* t = label.Get()) t->gameObject()->SetActive(show);
}

void Manager::SetRootsActive(bool active) {
  for (const engine::Ref<engine::GameObject>* root : {&GunRoot, &old_ui_root, &LevelRoot})
    if (engine::GameObject* go = root->Get()) go->SetActive(active);
}

void Manager::PlaySound(std::string_view name) {
  if (AudioManager* audio = _audioManager.Get()) audio->Play(name);
}
