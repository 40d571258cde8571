/*
 * Plays a short wince on an enemy's face by scaling and rolling its transform. Wince goes through
 * the shared instance to Begin, which claims a slot; LateUpdate advances the taken slots, and Rest
 * puts the saved pose back and frees the slot. _count must match the number of taken slots, as
 * LateUpdate does nothing when it is zero.
 */
#include "game/combat/FaceReactions.h"

#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Enemy.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<FaceReactions>("FaceReactions")
      .Field("seconds", &FaceReactions::seconds)
      .Field("squash", &FaceReactions::squash)
      .Field("rollDegrees", &FaceReactions::rollDegrees);
});
constexpr float kPi = 3.14159265f;
constexpr float kShakesPerWince = 2.5f;
}  // namespace

void FaceReactions::Awake() {
  if (!instance) instance = this;
}

void FaceReactions::OnDestroy() {
  // Only the registered component clears the reference, so destroying a second one leaves the
  // first in use.
  if (instance.Get() == this) instance = engine::Ref<FaceReactions>();
}

void FaceReactions::Wince(Enemy& enemy) {
  FaceReactions* self = instance.Get();
  engine::MeshRenderer* face = enemy._faceMeshRenderer.Get();
  if (!self || !self->isActiveAndEnabled() || !face) return;
  self->Begin(*face->transform());
}

void FaceReactions::Begin(engine::Transform& face) {
  Face* slot = nullptr;
  for (Face& f : _faces) {
    if (f.face.Get() == &face) {
      slot = &f;  // wincing already: again from where it rests
      break;
    }
    // Remembers the first free slot but keeps looking, since the face itself may be in a later
    // one.
    if (!slot && !f.taken) slot = &f;
  }
  if (!slot) return;  // every slot busy: this one goes unseen
  // The rest pose is read only for a newly claimed slot. A face already wincing is deformed, and
  // saving that pose would make the squash permanent.
  if (!slot->taken) {
    ++_count;
    slot->taken = true;
    slot->face = &face;
    slot->restScale = face.localScale();
    slot->restRotation = face.localRotation();
  }
  slot->time = 0.0f;
}

int FaceReactions::wincing() const { return _count; }

void FaceReactions::Rest(Face& f) {
  if (!f.taken) return;
  if (engine::Transform* t = f.face.Get()) {
    t->SetLocalScale(f.restScale);
    t->SetLocalRotation(f.restRotation);
  }
  f.face = engine::Ref<engine::Transform>();
  f.taken = false;
  --_count;
}

void FaceReactions::LateUpdate() {
  if (_count == 0) return;
  const float dt = engine::Time::deltaTime();
  for (Face& f : _faces) {
    if (!f.taken) continue;
    engine::Transform* t = f.face.Get();
    if (!t) {
      Rest(f);  // the figure went with its face mid-wince
      continue;
    }
    f.time += dt;
    const float u = seconds > 0.0f ? f.time / seconds : 1.0f;
    if (u >= 1.0f) {
      Rest(f);
      continue;
    }
    // A quick squash that springs back, and a shake that dies with it.
    const float pulse = std::sin(kPi * std::sqrt(u)) * (1.0f - u);
    // With squash 0.28 and u = 0.25, pulse is sin(pi / 2) * 0.75 = 0.75, so the face is 1.21 times
    // as wide and 0.832 times as high.
    const float wide = 1.0f + squash * pulse, shortened = 1.0f - squash * 0.8f * pulse;
    t->SetLocalScale({f.restScale.x * wide, f.restScale.y * shortened, f.restScale.z});
    const float roll = rollDegrees * std::sin(2.0f * kPi * kShakesPerWince * u) * (1.0f - u);
    t->SetLocalRotation(f.restRotation * engine::Quaternion::Euler(0.0f, 0.0f, roll));
  }
}

// No LateUpdate follows while disabled, so a face caught mid-wince would stay deformed without
// this.
void FaceReactions::OnDisable() {
  for (Face& f : _faces) Rest(f);
}
