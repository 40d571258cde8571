/*
 * Pops a balloon and handles its contact with the floor. ExplodeAnim is the shared pop path, and
 * isExploded lets it run only once. A head balloon landing on the floor pops through it and then
 * announces the hit and the explosion on the event bus under its game object's instance ID. A
 * floor trigger skips the pop and destroys the enemy's root object.
 */
#include "game/combat/Balloon.h"

#include <typeindex>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/CameraShake.h"
#include "game/combat/Enemy.h"
#include "game/combat/FixedPosition.h"
#include "game/combat/HitReport.h"
#include "game/core/EventManager.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<Balloon>("Balloon")
      .Field("_meshRenderers", &Balloon::_meshRenderers)
      .Field("headBalloon", &Balloon::headBalloon)
      .Field("bodyBalloon", &Balloon::bodyBalloon)
      .Field("legBalloonLeft", &Balloon::legBalloonLeft)
      .Field("legBalloonRight", &Balloon::legBalloonRight)
      .Field("BodyPart", &Balloon::BodyPart);
});

const std::string kBottomTag = "Bottom";

}  // namespace

std::string BalloonBodyPartName(BalloonBodyPart part) {
  if (const engine::EnumInfo* info = engine::Registry::FindEnum(std::type_index(typeid(BalloonBodyPart))))
    if (const std::string* n = info->NameOf(static_cast<int64_t>(part))) return *n;
  return std::to_string(static_cast<int>(part));
}

void Balloon::Init(Enemy* enemy) {
  if (!enemy) {
    engine::Log::Info("No enemy init");
    return;
  }
  _enemy = enemy;
}

void Balloon::ExplodeAnim(bool /*isAddForce*/, float /*waitTime*/) {
  if (isExploded) return;
  // A balloon without meshes shows no effect, shakes nothing and reports no hit, but it still
  // loses its collider and counts as exploded.
  if (!_meshRenderers.empty()) {
    // Stays fully transparent black if the first renderer is gone or has no material.
    engine::Color color(0, 0, 0, 0);
    if (engine::MeshRenderer* first = _meshRenderers.front().Get())
      // The colour is only read: the shared slot holds the renderer's own copy once one exists and
      // the authored asset before, which is what a fresh copy would carry. No copy made per pop.
      if (const auto& material = first->sharedMaterial()) color = material->GetColor(engine::Material::BaseColorId());
    // The manager is held weakly and may be gone; the pop then goes on without burst or sound.
    if (BalloonEffectManager::instance)
      BalloonEffectManager::instance->Play(transform()->position(), color, false, 0.0f);
    CameraShake::Pop();
    HitReport::Landed();
    for (auto& r : _meshRenderers)
      if (engine::MeshRenderer* renderer = r.Get()) renderer->SetEnabled(false);
  }
  if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
  if (bodyBalloon)
    if (auto* lock = GetComponent<FixedPosition>()) lock->SetEnabled(false);
  isExploded = true;
}

void Balloon::OnCollisionEnter(const engine::Collision& collision) {
  if (!headBalloon || !collision.gameObject || !collision.gameObject->CompareTag(kBottomTag)) return;
  ExplodeAnim();
  const int id = gameObject()->GetInstanceID();
  if (const auto& events = EventManager::Instance()) {
    events->onOneBalloonHit(id, true);
    events->onOneBalloonExplode(id, BodyPart);
  }
}

void Balloon::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->CompareTag(kBottomTag)) return;
  // The owner may never have been set or may already be destroyed, in which case the contact does
  // nothing.
  if (Enemy* enemy = _enemy.Get()) engine::Object::Destroy(enemy->EnemyRoot());
}
