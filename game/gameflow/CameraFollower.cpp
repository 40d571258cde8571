#include "game/gameflow/CameraFollower.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<CameraFollower>("CameraFollower").Field("target", &CameraFollower::target); });
}  // namespace

void CameraFollower::Start() {
  const engine::Transform* t = target.Get();
  if (!t) {
    engine::Log::ErrorF("CameraFollower on '{}': no target; the object stays where it is", name());
    return;
  }
  _offset = t->InverseTransformPoint(transform()->position());
  _turn = (t->rotation().Inverse() * transform()->rotation()).Normalized();
  _bound = true;
}

void CameraFollower::LateUpdate() {
  if (!_bound) return;
  const engine::Transform* t = target.Get();
  if (!t) return;
  transform()->SetPosition(t->TransformPoint(_offset));
  transform()->SetRotation((t->rotation() * _turn).Normalized());
}
