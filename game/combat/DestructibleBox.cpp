#include "game/combat/DestructibleBox.h"

#include <string_view>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "game/audio/AudioManager.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<DestructibleBox>("DestructibleBox")
      .Required("_collider", &DestructibleBox::_collider)
      .Required("_rigidbody", &DestructibleBox::_rigidbody)
      .Required("_boxParentTransform", &DestructibleBox::_boxParentTransform)
      .Required("crashVersion", &DestructibleBox::crashVersion)
      .Field("list_material", &DestructibleBox::list_material)
      .Field("pick_mat", &DestructibleBox::pick_mat);
});

}  // namespace

void DestructibleBox::OnCollisionEnter(const engine::Collision& collision) {
  // A second bullet of the step that broke the box (a shotgun spread) finds it already broken.
  if (_isBroken) return;
  const engine::GameObject* other = collision.gameObject;
  if (!other || !std::string_view(other->name()).starts_with(BULLET_PREFIX)) return;
  Break();
}

void DestructibleBox::Break() {
  _isBroken = true;
  crashVersion->SetActive(true);
  _boxParentTransform->gameObject()->SetActive(false);
  _collider->SetEnabled(false);
  // Found at the break: the one AudioManager of the scene, whatever came and went since the box was made.
  if (AudioManager* audio = engine::GameObject::FindObjectOfType<AudioManager>()) audio->Play(BOX_BREAK);
}
