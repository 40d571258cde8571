/*
 * Flies a reusable rocket in two legs. StartAgain sends it toward a random sky point at
 * _flySpeedStep1, and the Retarget coroutine later swaps in the player box's position and
 * _flySpeedStep2. Update just steers toward _targetPosition and moves along the new heading, so
 * both legs share the same flight code. Collisions and triggers meet in Touch, which hides the
 * rocket, shows the pop, and then reports a hit or loses the level. canUse marks a hidden rocket
 * as idle, and pause stops the steering and movement.
 */
#include "game/combat/BalloonRocket.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Tween.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/CameraShake.h"
#include "game/combat/HitReport.h"
#include "game/core/LevelState.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<BalloonRocket>("BalloonRocket")
      .Required("rocketObject", &BalloonRocket::rocketObject)
      .Field("yFactor", &BalloonRocket::yFactor)
      .Field("_flySpeedStep1", &BalloonRocket::_flySpeedStep1)
      .Field("_flySpeedStep2", &BalloonRocket::_flySpeedStep2);
});

// The game controller, on the scene object "Drumlin".
LevelState* GameController() {
  engine::GameObject* drumlin = engine::GameObject::Find("Drumlin");
  return drumlin ? drumlin->GetComponent<LevelState>() : nullptr;
}
}  // namespace

engine::Vector3 BalloonRocket::RandomSkyPoint() {
  const int x = engine::Random::Range(-180, 180);
  const int y = engine::Random::Range(0, 90);
  const int z = engine::Random::Range(-180, -90);
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

engine::Vector3 BalloonRocket::RotateTowards(engine::Vector3 current, engine::Vector3 target, float maxRadians) {
  const float length = current.Magnitude();
  // A zero vector has no direction to turn from or to, so the heading stays as it was, for example
  // when the rocket sits exactly on its target.
  if (length <= 0.0f || target.SqrMagnitude() <= 0.0f) return current;
  const engine::Vector3 from = current * (1.0f / length);
  const engine::Vector3 to = target.Normalized();
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos would return
  // NaN.
  const float angle = std::acos(std::clamp(engine::Vector3::Dot(from, to), -1.0f, 1.0f));
  // The target direction is within reach this step, so take it exactly rather than turn past it.
  if (angle <= maxRadians) return to * length;
  engine::Vector3 axis = engine::Vector3::Cross(from, to);
  if (axis.SqrMagnitude() < 1e-12f) {
    // Straight behind: any axis across the heading will do.
    axis = engine::Vector3::Cross(from, engine::Vector3::Up());
    // A heading straight up or down is parallel to Up and gives no axis there, but Right is then
    // across it.
    if (axis.SqrMagnitude() < 1e-12f) axis = engine::Vector3::Cross(from, engine::Vector3::Right());
  }
  const float degrees = maxRadians * 180.0f / 3.14159265358979f;
  return (engine::Quaternion::AngleAxis(degrees, axis) * from).Normalized() * length;
}

void BalloonRocket::Awake() {
  // Once, as the rocket is made (the manager makes its spares at start): launches allocate nothing.
  std::vector<engine::TrailRenderer*> found;
  gameObject()->CollectInChildren(found, true);
  _trails.assign(found.begin(), found.end());
}

void BalloonRocket::OnEnable() {
  // The flag pairs each registration with one removal in OnDisable, so repeated enabling cannot
  // add the listener twice.
  if (!_pauseListening) {
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, this, &BalloonRocket::PauseRocket);
    _pauseListening = true;
  }
  // Hidden rockets do not hear pauses: take the game's state as the rocket comes back.
  if (LevelState* level = LevelState::Current()) pause = level->isPaused();
  // One endless spin at a time: the old one would otherwise keep running in the tween pool.
  _rocketRotate.Kill();
  _rocketRotate = engine::Sequence::Create()
                      .Append(engine::Tween::LocalRotate(rocketObject->transform(), {0, 0, 360}, kSpinSeconds,
                                                         engine::RotateMode::FastBeyond360)
                                  .SetEase(engine::Ease::Linear))
                      .SetLoops(-1, engine::LoopType::Incremental);
}

void BalloonRocket::OnDisable() {
  if (_pauseListening) {
    EventDispatcher::Instance()->RemoveListener(EventID::Pause, this, &BalloonRocket::PauseRocket);
    _pauseListening = false;
  }
}

void BalloonRocket::OnDestroy() { _rocketRotate.Kill(); }

void BalloonRocket::Start() {
  // The first mesh, in hierarchy order, carries the skin.
  if (engine::MeshRenderer* mesh = gameObject()->GetComponentInChildren<engine::MeshRenderer>(true))
    if (std::shared_ptr<engine::Material> material = mesh->sharedMaterial())
      effColor = material->GetColor("_EmissionColor");
  _targetPosition = RandomSkyPoint();
}

void BalloonRocket::StartAgain() {
  gameObject()->SetActive(true);
  // The smoke of the last flight stays where that flight ended.
  for (auto& trail : _trails)
    if (engine::TrailRenderer* t = trail.Get()) t->Clear();
  canUse = false;
  _flySpeed = _flySpeedStep1;
  _targetPosition = RandomSkyPoint();
  // A retarget still pending from an earlier launch would otherwise cut this flight's first leg
  // short.
  StopCoroutine(_retarget);
  // Dividing a distance by the speed gives the time of the first leg: at the default speed of 4,
  // 1.5 to 2 units take 0.375 to 0.5 s. _flySpeed must therefore be set before this line and must
  // not be zero.
  _retarget = StartCoroutine(Retarget(engine::Random::Range(kRetargetMin, kRetargetMax) / _flySpeed));
}

engine::Coroutine BalloonRocket::Retarget(float delay) {
  co_await engine::WaitForSeconds(delay);
  LevelState* level = GameController();
  engine::GameObject* box = level ? level->PlayerBox() : nullptr;
  // The position is sampled once, so the rocket heads for where the box stood at this moment and
  // does not follow it afterwards. Without a box it keeps its sky point but still changes speed.
  if (box)
    _targetPosition = box->transform()->position();
  else
    engine::Log::Warning("Rocket has no player box to home on");
  _flySpeed = _flySpeedStep2;
}

void BalloonRocket::Update() {
  if (pause) return;
  const float dt = engine::Time::deltaTime();
  engine::Transform* t = transform();
  const engine::Vector3 position = t->position();
  // The turn is limited by time, not per frame: a frame of 0.02 s allows 0.06 radians, about 3.4
  // degrees.
  const engine::Vector3 heading = RotateTowards(t->forward(), _targetPosition - position, kTurnRate * dt);
  t->SetRotation(engine::Quaternion::LookRotation(heading));
  t->SetPosition(position + t->forward() * (_flySpeed * dt));
}

void BalloonRocket::Hide() {
  gameObject()->SetActive(false);
  canUse = true;
  // The paused spin is not resumed; OnEnable kills it and builds a new one at the next launch.
  _rocketRotate.Pause();
}

void BalloonRocket::RocketExplodeAnim(float /*duration*/) {
  if (BalloonEffectManager* effects = BalloonEffectManager::instance.Get())
    effects->Play(transform()->position(), effColor, false);
  else
    engine::Log::Warning("Rocket pop without a balloon effect manager");
  CameraShake::Pop();
}

void BalloonRocket::PauseRocket(const EventParam& param) {
  // The pointer form of any_cast gives null for a payload that is not a bool, so such an event
  // leaves the state unchanged instead of throwing.
  if (const bool* value = std::any_cast<bool>(&param)) pause = *value;
}

void BalloonRocket::OnCollisionEnter(const engine::Collision& collision) {
  engine::Log::Info("rocket collision");
  Touch(collision.gameObject, false);
}

void BalloonRocket::OnTriggerEnter(engine::Collider* other) {
  if (other) Touch(other->gameObject(), true);
}

void BalloonRocket::Touch(engine::GameObject* other, bool fromTrigger) {
  // A rocket already popped this step (a bullet and the box at once) reacts no further.
  if (!other || canUse) return;
  const std::string& name = other->name();
  // Matches names that begin with "Bullet", so a suffixed name such as "Bullet(Clone)" counts too;
  // the box below must match its name exactly.
  if (name.rfind("Bullet", 0) == 0) {
    if (fromTrigger) engine::Log::Info("rocket x bullet");
    // Hiding comes first because it sets canUse, which makes Touch ignore further contacts while
    // the pop and its consequences run.
    Hide();
    RocketExplodeAnim(0.0f);
    HitReport::Landed();
  } else if (name == "Box_Player") {
    if (fromTrigger) engine::Log::Info("rocket x player");
    Hide();
    RocketExplodeAnim(0.0f);
    if (LevelState* level = GameController())
      level->LoseAndResetLevel(LossReason::RocketHitYou);
    else
      engine::Log::Error("Rocket reached the player's box but no game controller is on \"Drumlin\"");
  }
}
