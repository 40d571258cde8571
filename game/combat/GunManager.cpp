/*
 * Puts a catalogue gun's mesh and material on the one model object in the player's hands, so
 * changing guns creates and destroys no objects.
 */
#include "game/combat/GunManager.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<GunManager>("GunManager")
      .Required("_gunData", &GunManager::_gunData)
      .Required("instanceGun", &GunManager::instanceGun);
});
}  // namespace

void GunManager::OnStart() { guns = _gunData->guns; }

void GunManager::ChangeGun(int index) {
  // Counts the catalogue itself rather than the guns copy, which is not filled until OnStart has
  // run.
  const int count = static_cast<int>(_gunData->guns.size());
  if (index < 0 || index >= count) {
    engine::Log::ErrorF("ChangeGun: no gun at index {} (the catalogue holds {})", index, count);
    return;
  }
  engine::GameObject* model = instanceGun.Get();
  const Gun& gun = _gunData->guns[static_cast<size_t>(index)];
  // Mesh and material are set independently, so a model with only one of the two components still
  // gets that part.
  if (auto* filter = model->GetComponent<engine::MeshFilter>()) filter->SetSharedMesh(gun.mesh);
  if (auto* renderer = model->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(gun.gunColorMaterial);
}

int GunManager::GetGunIdByGunName(GunName gunNameToGet) const { return _gunData->IndexOf(gunNameToGet); }
