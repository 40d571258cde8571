#include "game/combat/Bullet.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/combat/Balloon.h"
#include "game/core/EventManager.h"
#include "game/core/ExtensionClass.h"
#include "game/core/LevelState.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<Bullet>("Bullet")
      .Required("_rigidbody", &Bullet::_rigidbody)
      .Required("_trailRenderer", &Bullet::_trailRenderer)
      .Required("_bulletMesh", &Bullet::_bulletMesh)
      .Required("_collider", &Bullet::_collider)
      .Field("colorTrail", &Bullet::colorTrail)
      .Required("colorBullet", &Bullet::colorBullet)
      .Field("bulletSpeed", &Bullet::bulletSpeed)
      .Field("rocketLook", &Bullet::rocketLook);
});

Bullet::BossHitRoutine& BossRoutine() {
  static Bullet::BossHitRoutine routine = nullptr;
  return routine;
}

// A boss level with no boss subsystem in the build: the contact only retires the bullet.
engine::Coroutine NoBossRoutine() {
  static bool warned = false;
  if (!warned) {
    warned = true;
    engine::Log::Warning("BossBallOnHit: no boss hit routine is installed");
  }
  co_return;
}

}  // namespace

void Bullet::SetBossHitRoutine(BossHitRoutine routine) { BossRoutine() = routine; }
Bullet::BossHitRoutine Bullet::GetBossHitRoutine() { return BossRoutine(); }

void Bullet::Fire(engine::Vector3 target, float lifeTime, bool isExplosion, engine::Vector3, bool isRocket) {
  if (!_meshBulletCO.isValid()) _meshBulletCO = StartCoroutine(MeshBulletDelay());
  ++_shot;
  _canUse = false;
  gameObject()->SetActive(true);
  _trailRenderer->Clear();
  _trailRenderer->colorGradient = colorTrail;
  _lifeTime = lifeTime;
  _isExplosion = isExplosion;
  _collider->SetEnabled(true);
  ShowLook(isRocket);
  transform()->LookAt(target);
  // The target point's own coordinates, scaled: with the camera near the origin and the target 100
  // units deep this points along the camera ray through the touch, with a size of about bulletSpeed.
  _rigidbody->AddForce(target * (bulletSpeed / 100.0f), engine::ForceMode::Impulse);
}

void Bullet::ShowLook(bool isRocket) {
  _bulletMesh->gameObject()->SetActive(!isRocket);
  if (engine::GameObject* rocket = rocketLook.Get()) rocket->SetActive(isRocket);
}

void Bullet::Disable() {
  _canUse = true;
  _bulletMesh->gameObject()->SetActive(false);
  if (engine::GameObject* rocket = rocketLook.Get()) rocket->SetActive(false);
  _collider->SetEnabled(false);
  _rigidbody->SetVelocity(engine::Vector3::Zero());
  _rigidbody->SetAngularVelocity(engine::Vector3::Zero());
  if (_meshBulletCO.isValid()) {
    StopCoroutine(_meshBulletCO);
    _meshBulletCO = {};
  }
}

void Bullet::RetireShot(uint32_t shot) {
  if (shot == _shot && !_canUse) Disable();
}

engine::Coroutine Bullet::MeshBulletDelay() {
  _bulletMesh->SetEnabled(false);
  co_await ExtensionClass::GetWaitForSeconds(kMeshDelay);
  _bulletMesh->SetEnabled(true);
}

void Bullet::Update() {
  _lifeTime -= engine::Time::deltaTime();
  if (_lifeTime < 0.0f && !_canUse) Disable();
}

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
  // Another contact of the step that already retired this bullet: an idle bullet hits nothing.
  if (_canUse) return;
  engine::GameObject* other = collision.gameObject;
  // Scenery: the bullet bounces off and flies on.
  if (!other || other->CompareTag("StageBase")) return;
  // Another bullet: the pellets of one spread leave the muzzle together, touching; they must not
  // retire each other.
  if (other->GetComponent<Bullet>()) return;
  if (LevelState::is_boss_mode)
    StartCoroutine(BossBallOnHit(collision));
  else if (other->CompareTag("EnemyPart"))
    StartCoroutine(EnemyBallOnHit(collision));
  // Boxes and rockets react to the bullet by themselves.
  Disable();
}

engine::Coroutine Bullet::EnemyBallOnHit(engine::Collision contact) {
  // The balloon sits on the hit collider's body, or on the collider's own object when it has none.
  engine::Collider* hit = contact.collider;
  engine::GameObject* target = nullptr;
  if (hit) {
    engine::Rigidbody* body = hit->attachedRigidbody();
    target = body ? body->gameObject() : hit->gameObject();
  }
  Balloon* found = target ? target->GetComponent<Balloon>() : nullptr;
  // A part without a balloon: the hit only pushes it.
  if (!found) co_return;
  engine::Ref<Balloon> balloon(found);
  if (found->isExploded) co_await engine::NextFrame();
  co_await ExtensionClass::GetWaitForSeconds(kBalloonDelay);
  Balloon* b = balloon.Get();
  if (!b) co_return;
  // Popping twice is a no-op; the enemy ignores the repeated news.
  b->ExplodeAnim();
  if (EventManager* events = EventManager::Instance().Get())
    events->onOneBalloonExplode(b->gameObject()->GetInstanceID(), b->BodyPart);
}

engine::Coroutine Bullet::BossBallOnHit(engine::Collision contact) {
  if (BossHitRoutine routine = BossRoutine()) return routine(*this, contact);
  return NoBossRoutine();
}
