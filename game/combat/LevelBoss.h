#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "game/core/EventDispatcher.h"

class CameraManager;
class HealthBar;
class LevelState;
class RocketManager;

// The level boss controller: a boss figure whose health is class-wide, shared by every instance and
// shown by the HUD's boss bar on every boss hit. Its parts are counted by the boss part names; the
// boss hit routine lowers the classic boss's health, not this one, so it dies only when something
// sets the shared health to zero. It fires faster and in larger bursts than the classic boss.
class LevelBoss : public engine::Behaviour {
 public:
  static inline int health_level = 0;
  static inline int max_health_level = 0;

  static constexpr float kRocketPace = 1.2f;
  static constexpr float kDeathDelay = 2.0f;

  // --- Authored -------------------------------------------------------------------------------
  engine::Ref<engine::GameObject> enemy_root;  // hidden when the boss dies
  engine::Ref<engine::Rigidbody> _spine;       // the camera follows it
  engine::Ref<HealthBar> _HealthBar;
  engine::Ref<engine::Animator> _animator;                    // plays "Attack"
  std::vector<engine::Ref<engine::Collider>> StageColliders;  // reported while switched off
  std::vector<engine::Ref<engine::Transform>> rocketSourceList;
  std::shared_ptr<engine::Material> _rocketMat;
  float delayPerRocket = 0.0f;  // the first wait; then kRocketPace

  // --- State ----------------------------------------------------------------------------------
  bool isLowHealth = false;
  bool pause = false;
  float delayPerGroupRocket = 0.0f;
  bool bossDie = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void CheckHealthOnHitCallback();

 private:
  void PauseBoss(const EventParam& param);
  engine::Coroutine SingleRocket();
  engine::Coroutine DestroyBossAnim();
  void LaunchOne(int mulFactor);
  engine::Vector3 RandomLaunchPoint() const;

  engine::Ref<CameraManager> _cam;
  engine::Ref<RocketManager> _rocketManager;
  engine::Ref<LevelState> _manager;
  bool _subscribed = false;
  engine::RoutineHandle co;
};
