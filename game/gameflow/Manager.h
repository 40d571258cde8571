#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/combat/Gun.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GunType.h"
#include "game/core/LevelState.h"
#include "game/playerdata/GunName.h"
#include "game/playerdata/GunPrefs.h"
#include "game/playerdata/PrefsKeys.h"
#include "game/services/UserAnalyticParam.h"

namespace engine {
class Animator;
class Camera;
class Canvas;
class Image;
class Light;
class Material;
class ParticleSystem;
class RectTransform;
class Text;
}  // namespace engine
class AlertFX;
class AudioManager;
class BulletManager;
class HealthBar;
class LevelMapManager;
class NewWeaponShopManager;
class PathData;
class ProgressGaugeManager;
class RewardSceneManager;
class RocketManager;
class SettingPanel;

// A pending turn deduction for a gun unlocked by a rewarded ad. The level flow keeps the (empty) list
// of them; nothing queues one yet.
struct LockAGunWhenEndLevel {
  bool lockAgain = false;
  int buttonID = 0;  // gun index
};

// The game controller, on the main scene's object "Drumlin". It builds the level in play through
// the level map, wins it once (analytics, interstitial, complete label, a 2 s pause that an open
// screen holds back, a new gun after levels 5 and 10, then the next level) or loses it (a darkened 2 s pause, then the
// same level again), offers a gun to try on even levels, and turns touches into shots for the gun in hand. Its gun keys
// (saved gun, gun before ads, owned reward guns) are GunPrefs. What lives in the level and the gun screens reach it as
// its LevelState, whose class-wide fields are its own: Instance, level_number, is_boss_mode and gun_type.
class Manager : public LevelState, public GunPrefs {
 public:
  // --- Scene references -------------------------------------------------------------------------
  engine::Ref<engine::Transform> _completeLabel;
  engine::Ref<engine::Transform> _failLabel;
  engine::Ref<SettingPanel> _settingPanel;
  engine::Ref<AudioManager> _audioManager;
  engine::Ref<NewWeaponShopManager> _weaponSelectManager;
  engine::Ref<ProgressGaugeManager> _progressGaugeManager;
  engine::Ref<HealthBar> _HealthBar;
  engine::Ref<engine::Text> YouBeatText;
  engine::Ref<engine::GameObject> LevelRoot;
  engine::Ref<engine::GameObject> GunRoot;
  engine::Ref<engine::GameObject> old_ui_root;
  engine::Ref<engine::GameObject> BoxPlayer;
  engine::Ref<RewardSceneManager> reward_object;
  engine::Ref<engine::Light> direct_light;
  engine::Ref<engine::Canvas> mainCanvas;
  engine::Ref<LevelMapManager> _mapManager;
  engine::Ref<PathData> Zigzag;
  engine::Ref<PathData> Curve;

  engine::Ref<engine::GameObject> GunRotate;
  engine::Ref<engine::Transform> muzzleTransform;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::GameObject> Flashy;
  engine::Ref<engine::GameObject> BulletParticle;
  engine::Ref<engine::GameObject> MuzzleFire;
  engine::Ref<engine::GameObject> targetSign;
  engine::Ref<BulletManager> _bulletManager;
  // The HUD buttons. A touch on a shown control is the UI's and never shoots (the UI event system
  // tells the gun); the autoplay bot keeps its finger clear of these.
  engine::Ref<engine::RectTransform> _weaponMenuButton;
  engine::Ref<engine::RectTransform> _replayButton;
  engine::Ref<engine::RectTransform> _settingButton;
  engine::Ref<AlertFX> _weaponMenuAlert;

  // --- Class-wide state (Instance, level_number, is_boss_mode and gun_type are LevelState's) -----
  static inline int sessionLevel = 0;  // levels won since the process started
  static constexpr std::string_view KEY_SAVED_REWARD_GUNS = PrefsKeys::KEY_SAVED_REWARD_GUNS;
  static constexpr std::string_view KEY_SAVED_GUN = PrefsKeys::KEY_SAVED_GUN;
  static constexpr std::string_view KEY_GUN_BEFORE_ADS = PrefsKeys::KEY_GUN_BEFORE_ADS;

  // --- Level state ------------------------------------------------------------------------------
  std::vector<std::shared_ptr<engine::Material>> _skyBoxes;
  int number_of_sky_box = 0;
  float timeStartLevel = 0;
  bool is_reseting_level = false;
  // From a win until the next level is loaded: blocks a second win.
  bool is_winning_level = false;
  // Why the level in play was last lost: the fail screen says it.
  LossReason lossReason = LossReason::EnemyReachedYou;
  bool canSuggest = true;
  std::vector<LockAGunWhenEndLevel> lockAGunWhenEndLevels;

  // --- Gun state --------------------------------------------------------------------------------
  std::optional<Gun> currentGun;
  GunName current_gun_name = GunName::PISTON1;
  bool holding = false;
  int HOLDING_INTERVAL = 10;
  int HOLDING_MINUS = 1;
  int holding_time = 0;
  int bulletsPerShoot_shortgun = 10;
  int rangeBullets_shortgun = 200;
  float maxTimeToReloadBullet_shortgun = 1.0f;
  float currentTimeReloaded = 0.0f;

  // --- Engine hooks -----------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;
  void OnApplicationFocus(bool focus) override;

  // --- Level flow -------------------------------------------------------------------------------
  void LoadCurrentLevel();
  // The level is won / lost.
  void LoadNextLevel() override;
  void LoseAndResetLevel(LossReason reason = LossReason::EnemyReachedYou) override;
  void NextLevel();
  void EventNextLevel();
  void EventTryGun();
  UserAnalyticParam CalculateUserData(int isWin);
  const UserAnalyticParam& userAnalyticParam() const { return _userAnalyticParam; }
  void ShowMainCanvas(bool show) override;
  void CheckHealthOnHitCallback();

  // The level-milestone grant: SMG3 after level 5, SMG5 after level 10, else straight to NextLevel.
  void UnlockGunByLevel();
  void LoadNextLevelAfterUnlockGun(GunName gun);

  // --- Guns and firing --------------------------------------------------------------------------
  void LoadGun(GunName gunName);
  // SelectNewGun handler: a boxed gun index.
  void LoadGun(const EventParam& param);
  // Pause handler: a boxed bool.
  void PauseGame(const EventParam& param);
  void OnWeaponMenuButtonClick();
  bool isPaused() const override { return _pause; }

  // --- The scene objects the level reaches through LevelState -----------------------------------
  engine::GameObject* PlayerBox() const override;
  HealthBar* HudHealthBar() const override;
  engine::Canvas* HudCanvas() const override;
  PathData* FlightPath(bool zigzag) const override;
  NewWeaponShopManager* WeaponShop() const override;
  GunPrefs& GunKeys() override { return *this; }

  // Frames between automatic shots after a gun load, and the other firing constants.
  static constexpr int kHoldingInterval = 3;
  static constexpr float kAimDepth = 100.0f;
  static constexpr float kChargeSeconds = 1.4f;
  static constexpr float kMarkFadeSeconds = 0.2f;
  static constexpr float kLevelEndWaitSeconds = 2.0f;
  static constexpr float kGunRewardSeconds = 3.0f;
  static constexpr float kResetKilledSeconds = 1.0f;
  static constexpr int kWinsBeforeRateUs = 10;
  static constexpr int kBossEvery = 5;
  static constexpr int kShotVibrateMs = 50;
  static constexpr int kLossVibrateMs = 200;

 private:
  engine::Coroutine WinWait();
  engine::Coroutine LossWait();
  engine::Coroutine ResetKilledEnemy();
  engine::Coroutine RandomGunToTry();
  engine::Coroutine GunRewardWait();
  // After a win: the tenth win of the run asks for a rating and runs `next` when the prompt closes;
  // any other win runs it at once.
  void SuggestRateUsThen(void (Manager::*next)());
  // Stores the next level and loads it.
  void AdvanceLevel();

  void FireAnimations(std::string_view sound);
  void ShootAnim();
  void ShootPellets();
  void PlaceTargetSign(engine::Vector3 pointer);
  void SetTargetAlpha(float alpha);
  void ShowTargetSign(bool show);
  void PlayGunState(const char* state);
  void ShowProgressGauge(bool show);
  void ShowLabel(const engine::Ref<engine::Transform>& label, bool show);
  void SetRootsActive(bool active);
  engine::Vector3 AimPoint(engine::Vector3 screen) const;
  void PlaySound(std::string_view name);

  // Per-level statistics.
  UserAnalyticParam _userAnalyticParam;
  bool _pause = false;
  bool _firstEnableDone = false;
  bool _listening = false;

  engine::Ref<engine::Image> _targetImage;
  engine::Ref<engine::ParticleSystem> _flashParticle;
  engine::Ref<engine::ParticleSystem> _bulletParticle;
  engine::Ref<engine::ParticleSystem> _muzzleParticle;
  engine::Ref<engine::Animator> _gunRootAnimator;
  engine::Ref<RocketManager> _rocketManager;
};
