#pragma once
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/combat/Gun.h"
#include "game/combat/GunData.h"
#include "game/core/SceneSingleton.h"
#include "game/playerdata/GunName.h"

// Shows the gun in the player's hands: swaps the model and material of `instanceGun` for the
// catalogue entry chosen. One per scene, reached through GunManager::Instance().
class GunManager : public SceneSingleton<GunManager> {
 public:
  std::shared_ptr<GunData> _gunData;            // the authored catalogue
  engine::Ref<engine::GameObject> instanceGun;  // the gun model: a MeshFilter and a MeshRenderer
  std::vector<Gun> guns;                        // the catalogue, copied when the manager starts (menus read it)

  // Shows catalogue entry `index` in the player's hands. An index outside the catalogue is the
  // caller's mistake: it is logged as an error and the gun in hand stays.
  void ChangeGun(int index);
  // The index of the first catalogue entry named `gunNameToGet`, or -1 (always for `none`).
  int GetGunIdByGunName(GunName gunNameToGet) const;

 protected:
  void OnStart() override;
};
