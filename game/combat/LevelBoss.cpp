/*
 * Runs a boss fight from part count to level change. Awake counts the boss's colliders into the
 * shared health and looks up what the fight needs; Start launches the first rocket and begins the
 * steady launch routine, and Update adds bursts once isLowHealth is set. A boss hit event leads to
 * CheckHealthOnHitCallback, which reads the shared health, redraws the bar and decides on low
 * health and death. Death ends in DestroyBossAnim, which asks the level to load the next one.
 */
#include "game/combat/LevelBoss.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/combat/Boss.h"
#include "game/combat/CameraManager.h"
#include "game/combat/HealthBar.h"
#include "game/combat/RocketManager.h"
#include "game/core/EventManager.h"
#include "game/core/ExtensionClass.h"
#include "game/core/LevelState.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<LevelBoss>("LevelBoss")
      .Field("enemy_root", &LevelBoss::enemy_root)
      .Field("_spine", &LevelBoss::_spine)
      .Field("_HealthBar", &LevelBoss::_HealthBar)
      .Field("_animator", &LevelBoss::_animator)
      .Field("StageColliders", &LevelBoss::StageColliders)
      .Field("rocketSourceList", &LevelBoss::rocketSourceList)
      .Field("_rocketMat", &LevelBoss::_rocketMat)
      .Field("delayPerRocket", &LevelBoss::delayPerRocket);
});
// The counts are statics and outlive any one boss, so they are cleared with the run as well as
// recounted in Awake.
engine::StateRegistrar resetStatics(engine::StateScope::Run, "LevelBoss", [] {
  LevelBoss::health_level = 0;
  LevelBoss::max_health_level = 0;
});

constexpr int kBurstMin = 7;
constexpr int kBurstMax = 11;

}  // namespace

void LevelBoss::Awake() {
  health_level = 0;
  if (engine::GameObject* root = enemy_root.Get()) {
    // Health is the number of colliders on objects with a boss part name, so an object with two
    // colliders counts twice.
    for (engine::Collider* c : root->GetComponentsInChildren<engine::Collider>())
      if (Boss::IsBossPart(c->gameObject()->name())) ++health_level;
  } else {
    engine::Log::ErrorF("LevelBoss \"{}\": enemy_root is not set; the boss has no parts", gameObject()->name());
  }
  max_health_level = health_level;
  if (engine::Animator* animator = _animator.Get()) animator->Play("Attack");
  if (HealthBar* bar = _HealthBar.Get()) {
    // The maximum goes first, because SetHealth clamps to it.
    bar->SetMaxHealth(max_health_level);
    bar->SetHealth(health_level);
  }
  if (EventManager* events = EventManager::Instance().Get()) {
    // This listener stays from Awake to OnDestroy, while the pause listener comes and goes with
    // OnEnable and OnDisable.
    events->BossOnHit.Add(this, &LevelBoss::CheckHealthOnHitCallback);
    _subscribed = true;
  }
  _cam = engine::GameObject::FindObjectOfType<CameraManager>();
  if (engine::GameObject* go = engine::GameObject::Find("RocketManager"))
    _rocketManager = go->GetComponent<RocketManager>();
  _manager = LevelState::Current();
}

void LevelBoss::OnEnable() {
  EventDispatcher::Instance()->RegisterListener(EventID::Pause, this, &LevelBoss::PauseBoss);
  // A pause that began before this controller listened still holds.
  if (LevelState* level = LevelState::Current()) pause = level->isPaused();
}
void LevelBoss::OnDisable() {
  EventDispatcher::Instance()->RemoveListener(EventID::Pause, this, &LevelBoss::PauseBoss);
}

void LevelBoss::OnDestroy() {
  if (!_subscribed) return;
  _subscribed = false;
  if (EventManager* events = EventManager::Instance().Get())
    events->BossOnHit.Remove(this, &LevelBoss::CheckHealthOnHitCallback);
}

void LevelBoss::PauseBoss(const EventParam& param) {
  // The pointer form of any_cast gives null for a payload that is not a bool, which leaves pause
  // unchanged.
  if (const bool* value = std::any_cast<bool>(&param)) pause = *value;
}

void LevelBoss::Start() {
  if (CameraManager* cam = _cam.Get()) cam->spine_boss = _spine;
  if (RocketManager* rockets = _rocketManager.Get()) rockets->ResetAllRocketPosition(RandomLaunchPoint());
  // The routine's first wait reads the pace before it is set below.
  co = StartCoroutine(SingleRocket());
  LaunchOne(1);
  delayPerRocket = kRocketPace;
}

engine::Vector3 LevelBoss::RandomLaunchPoint() const {
  if (rocketSourceList.empty()) {
    engine::Log::ErrorF("LevelBoss \"{}\": rocketSourceList is empty; rockets start at the boss", gameObject()->name());
    return transform()->position();
  }
  // The integer Range leaves out its upper bound, so three sources give indices 0 to 2.
  const engine::Transform* source =
      rocketSourceList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(rocketSourceList.size())))].Get();
  return source ? source->position() : transform()->position();
}

void LevelBoss::LaunchOne(int mulFactor) {
  if (RocketManager* rockets = _rocketManager.Get()) rockets->LaunchRocket(mulFactor, RandomLaunchPoint(), _rocketMat);
}

engine::Coroutine LevelBoss::SingleRocket() {
  for (;;) {
    co_await ExtensionClass::GetWaitForSeconds(delayPerRocket);
    // Range(1, 3) yields 1 or 2, which becomes a factor of 1 or -1. A pause skips the launch but
    // keeps the loop going, so nothing has to restart it afterwards.
    if (!pause) LaunchOne(engine::Random::Range(1, 3) == 1 ? 1 : -1);
    if (!LevelState::is_boss_mode) co_return;
  }
}

void LevelBoss::Update() {
  // Runs ahead of the pause check, so a switched-off collider is logged on every update, paused or
  // not.
  for (const auto& ref : StageColliders)
    if (engine::Collider* c = ref.Get(); c && !c->enabled()) engine::Log::Error("collider off");
  if (pause || !isLowHealth) return;
  // The countdown starts at 0, which is not below zero, so the first low-health update only
  // subtracts and the burst follows on a later one. Each burst fires 7 to 11 rockets and sets a
  // new wait of 3 or 4 seconds. After death the countdown runs on without firing.
  if (delayPerGroupRocket < 0.0f && !bossDie) {
    const int n = engine::Random::Range(kBurstMin, kBurstMax + 1);
    for (int i = 0; i < n; ++i) LaunchOne(engine::Random::Range(1, 3) == 1 ? 1 : -1);
    delayPerGroupRocket = static_cast<float>(engine::Random::Range(3, 5));
  } else {
    delayPerGroupRocket -= engine::Time::deltaTime();
  }
}

void LevelBoss::CheckHealthOnHitCallback() {
  if (HealthBar* bar = _HealthBar.Get()) bar->SetHealth(health_level);
  // bossDie lets the death sequence start once, however many hits arrive at zero health. It also
  // ends the bursts in Update, while stopping co ends the steady rockets.
  if (health_level <= 0 && !bossDie) {
    bossDie = true;
    if (co.isValid()) StopCoroutine(co);
    co = {};
    StartCoroutine(DestroyBossAnim());
  }
  // Compared in floats so odd totals keep their half: with 9 parts the limit is 4.5 and 4 counts
  // as low, where integer division would give 4 and miss it.
  if (static_cast<float>(health_level) < static_cast<float>(max_health_level) / 2.0f) isLowHealth = true;
}

engine::Coroutine LevelBoss::DestroyBossAnim() {
  co_await ExtensionClass::GetWaitForSeconds(kDeathDelay);
  if (engine::GameObject* root = enemy_root.Get()) root->SetActive(false);
  if (LevelState* level = _manager.Get())
    level->LoadNextLevel();
  else
    engine::Log::Error("LevelBoss: no game controller in the scene; the next level cannot load");
}
