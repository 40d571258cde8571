#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "game/core/EventDispatcher.h"

class CameraManager;
class HealthBar;
class LevelState;
class RocketManager;

// The boss of every fifth level, of one of two kinds.
//
// The classic boss is covered with balloon parts, found by name: "StandAloneBalloon…" (a single part)
// and "…_BalloonRing" (a ring of balloons) count one health point each; the "pelvis_BalloonRing" is the
// kill shot; "dau_boss…" decorations hide when their part is shot. Shots below 20 health no longer
// hurt, so the fight ends only through the pelvis ring. Bullets hand their contacts to the boss hit
// routine installed from Boss.cpp.
//
// The new boss (`NewBoss`) is built from small balloons (MiniBalloon), which pop on their own when a
// bullet touches them; each pop costs 3 health points and its health starts at the number of small
// balloons. At 0 the rest pop in a quick cascade before the figure goes.
class Boss : public engine::Behaviour {
 public:
  static constexpr int kHealthFloor = 20;
  static constexpr float kDeathDelay = 1.0f;    // from the fatal hit to hiding the figure
  static constexpr float kCascadeDelay = 2.0f;  // pelvis shot: until every balloon left pops
  static constexpr float kStandAlonePause = 0.008f;
  static constexpr float kRingPause = 0.001f;
  static constexpr int kMiniBalloonDamage = 3;
  static constexpr float kRocketPace = 3.0f;
  static constexpr float kCascadePause = 0.01f;  // new boss: between two pops of the closing cascade
  static constexpr int kCascadeMax = 301;        // new boss: small balloons the closing cascade pops

  // --- Authored -------------------------------------------------------------------------------
  engine::Ref<engine::GameObject> _bossRoot;  // hidden when the boss dies
  bool NewBoss = false;                       // built from small balloons
  int health_level = 0;                       // classic boss: added to by the parts counted at creation
  engine::Ref<engine::Rigidbody> _spine;      // the camera follows it
  engine::Ref<HealthBar> _HealthBar;
  std::vector<engine::Ref<engine::Transform>> rocketSourceList;  // launch points
  std::shared_ptr<engine::Material> _rocketMat;

  // --- State ----------------------------------------------------------------------------------
  int max_health_level = 0;
  bool isLowHealth = false;  // never cleared
  bool pause = false;
  float delayPerRocket = 3.0f;
  float delayPerGroupRocket = 0.0f;
  bool bossDie = false;  // the death sequence has begun; never cleared

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void HideHealthBar();
  void CheckHealthOnHitCallback();
  void TakeDamage(const EventParam& param);

  // Whether a part's object name makes it a boss part that counts for health and reacts to shots.
  static bool IsBossPart(const std::string& name);
  // One health point off, unless already at the floor.
  void LowerHealth();

 private:
  void PauseBoss(const EventParam& param);
  void OnDestroyBoss(const EventParam& param);
  void SetHealth();
  void StartDeath();
  engine::Coroutine DestroyBossAnim();
  engine::Coroutine PopMiniBalloons();
  void HideHudBar();
  engine::Coroutine SingleRocket();
  void StopSingleRockets();
  // One rocket from a random launch point, mirrored at random.
  void LaunchOne();
  engine::Vector3 RandomLaunchPoint() const;

  engine::Ref<CameraManager> _cam;
  engine::Ref<RocketManager> _rocketManager;
  engine::Ref<LevelState> _manager;
  bool _subscribed = false;
  engine::RoutineHandle _deathCO;
  engine::RoutineHandle co;  // the single-rocket routine
};
