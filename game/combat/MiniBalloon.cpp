/*
 * Pops balloons hit by bullets and passes the news on through the event dispatcher.
 * OnCollisionEnter filters for bullets, pops its own balloon through ExplodeAnim, then starts the
 * group routine for a heart and posts DestroyBoss for the main heart. Group members are popped by
 * a direct ExplodeAnim call, so a heart among them neither starts its own group nor posts
 * DestroyBoss.
 */
#include "game/combat/MiniBalloon.h"

#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/ExtensionClass.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<MiniBalloon>("MiniBalloon")
      .Field("partParent", &MiniBalloon::partParent)
      .Field("heartBalloon", &MiniBalloon::heartBalloon)
      .Field("mainHeartBalloon", &MiniBalloon::mainHeartBalloon);
});

const std::string kBulletTag = "Bullet";

}  // namespace

int MiniBalloon::BaseColorId() {
  static const int id = engine::Shader::PropertyToID("_BaseColor");
  return id;
}

void MiniBalloon::Awake() {
  _sphereColl = GetComponent<engine::Collider>();
  engine::Renderer* mesh = GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  if (!mesh) mesh = GetComponentInChildren<engine::MeshRenderer>(true);
  skinnedMeshRenderer = mesh;
}

void MiniBalloon::Start() {
  // Stays transparent black when there is no renderer or material to read a colour from.
  effColor = engine::Color(0, 0, 0, 0);
  if (engine::Renderer* mesh = skinnedMeshRenderer.Get())
    if (auto material = mesh->material()) effColor = material->GetColor(BaseColorId());
  if (heartBalloon)
    if (engine::Transform* parent = partParent.Get(); parent && parent->childCount() > 0)
      _group.reserve(parent->GetChild(0)->childCount());
}

void MiniBalloon::OnCollisionEnter(const engine::Collision& collision) {
  // A second bullet on a popped balloon ends here, so this balloon starts its group and posts
  // DestroyBoss at most once.
  if (isExploded || !collision.gameObject || !collision.gameObject->CompareTag(kBulletTag)) return;
  ExplodeAnim();
  // The group routine runs on this balloon: a disabled component keeps its routines, an inactive
  // object would not.
  if (heartBalloon) StartCoroutine(GroupExplode());
  if (mainHeartBalloon) EventDispatcher::Instance()->PostEvent(EventID::DestroyBoss);
}

void MiniBalloon::ExplodeAnim() {
  if (isExploded) return;
  // Set before the effect and the event, so a listener that calls back into this method returns at
  // once.
  isExploded = true;
  engine::Collider* collider = _sphereColl.Get();
  // The centre is read before the collider is switched off below; without a collider the object's
  // own position serves.
  const engine::Vector3 at = collider ? collider->bounds().center : transform()->position();
  if (BalloonEffectManager::instance) BalloonEffectManager::instance->Play(at, effColor, false, 0.0f);
  if (engine::Renderer* mesh = skinnedMeshRenderer.Get()) mesh->SetEnabled(false);
  if (collider) collider->SetEnabled(false);
  // Popped in full before the news goes out: the boss's closing cascade may start from this post and
  // must see this balloon as gone.
  SetEnabled(false);
  EventDispatcher::Instance()->PostEvent(EventID::MiniBalloonExplode);
}

engine::Coroutine MiniBalloon::GroupExplode() {
  engine::Transform* parent = partParent.Get();
  if (!parent || parent->childCount() == 0) co_return;
  // The group may lose members while it waits between pops: keep references.
  _group.clear();
  for (engine::Transform* child : parent->GetChild(0)->children())
    if (MiniBalloon* balloon = child->gameObject()->GetComponent<MiniBalloon>()) _group.emplace_back(balloon);
  // A member that is gone or already popped still costs its pause: twenty entries wait 20 times
  // 0.01, or 0.2 seconds in all.
  for (auto& ref : _group) {
    if (MiniBalloon* balloon = ref.Get()) balloon->ExplodeAnim();
    co_await ExtensionClass::GetWaitForSeconds(kGroupPause);
  }
}
