#include "game/gameflow/GunRecoil.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/gameflow/Manager.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<GunRecoil>("GunRecoil")
      .Field("kickBack", &GunRecoil::kickBack)
      .Field("kickDegrees", &GunRecoil::kickDegrees)
      .Field("kickSeconds", &GunRecoil::kickSeconds)
      .Field("settleSeconds", &GunRecoil::settleSeconds)
      .Field("pivot", &GunRecoil::pivot);
});

constexpr const char* kRecoilName = "Recoil";
}  // namespace

void GunRecoil::Start() {
  if (!instance) instance = this;
  Bind();
}

bool GunRecoil::Bind() {
  if (_bound) return true;
  Manager* manager = Manager::Instance.Get();
  engine::GameObject* pivotObject = manager ? manager->GunRotate.Get() : nullptr;
  if (!pivotObject) return false;
  engine::Transform* turn = pivotObject->transform();
  const engine::Transform* muzzle = manager->muzzleTransform.Get();
  engine::GameObject* root = engine::GameObject::Create(kRecoilName, turn);
  engine::Transform* recoil = root->transform();
  // Children as they stand now: moving them changes the list being walked.
  std::vector<engine::Transform*> parts(turn->children().begin(), turn->children().end());
  for (engine::Transform* part : parts) {
    if (part == recoil) continue;
    // The muzzle, and anything holding it, stays on the pivot: shots leave from there.
    if (muzzle && (part == muzzle || muzzle->IsChildOf(part))) continue;
    part->SetParent(recoil, false);
  }
  _root = recoil;
  _bound = true;
  return true;
}

void GunRecoil::Kick() {
  GunRecoil* recoil = instance.Get();
  if (!recoil || !recoil->isActiveAndEnabled()) return;
  recoil->_kicking = true;
  recoil->_time = 0.0f;
}

void GunRecoil::LateUpdate() {
  if (!_kicking || !Bind()) return;
  engine::Transform* recoil = _root.Get();
  if (!recoil) return;
  _time += engine::Time::deltaTime();
  const float rise = kickSeconds > 0.0f ? std::clamp(_time / kickSeconds, 0.0f, 1.0f) : 1.0f;
  const float fall = settleSeconds > 0.0f ? std::clamp((_time - kickSeconds) / settleSeconds, 0.0f, 1.0f) : 1.0f;
  // Out fast, back with an ease so it settles rather than snaps.
  _amount = _time < kickSeconds ? rise : (1.0f - fall) * (1.0f - fall);
  if (fall >= 1.0f) {
    _kicking = false;
    _amount = 0.0f;
  }
  // The rig's forward is +z: back is -z, and a kick up turns the muzzle end up about x.
  const engine::Quaternion turn = engine::Quaternion::Euler(-kickDegrees * _amount, 0.0f, 0.0f);
  const engine::Vector3 back{0.0f, 0.0f, -kickBack * _amount};
  recoil->SetLocalRotation(turn);
  recoil->SetLocalPosition(pivot - turn * pivot + back);
}
