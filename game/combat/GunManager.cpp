#include "game/combat/GunManager.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<GunManager>("GunManager")
      .Field("_gunData", &GunManager::_gunData)
      .Field("instanceGun", &GunManager::instanceGun);
});
}  // namespace

void GunManager::OnStart() {
  if (_gunData)
    guns = _gunData->guns;
  else
    engine::Log::Error("GunManager has no gun catalogue (_gunData)");
}

void GunManager::ChangeGun(int index) {
  const int count = _gunData ? static_cast<int>(_gunData->guns.size()) : 0;
  if (index < 0 || index >= count) {
    engine::Log::ErrorF("ChangeGun: no gun at index {} (the catalogue holds {})", index, count);
    return;
  }
  engine::GameObject* model = instanceGun.Get();
  if (!model) {
    engine::Log::Error("ChangeGun: GunManager has no gun model (instanceGun)");
    return;
  }
  const Gun& gun = _gunData->guns[static_cast<size_t>(index)];
  if (auto* filter = model->GetComponent<engine::MeshFilter>()) filter->SetSharedMesh(gun.mesh);
  if (auto* renderer = model->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(gun.gunColorMaterial);
}

int GunManager::GetGunIdByGunName(GunName gunNameToGet) const {
  return _gunData ? _gunData->IndexOf(gunNameToGet) : -1;
}
