#pragma once
#include <memory>
#include <string>

#include "engine/render/Gradient.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/core/GunType.h"
#include "game/playerdata/GunName.h"

// One entry of the gun catalogue. Its position in the catalogue is the gun's id everywhere in the
// game (player profile, menus, ChangeGun); the name is its identity.
struct Gun {
  GunName gunName = GunName::PISTON1;
  GunType gunType = GunType::PISTON;
  std::string displayName;             // what the weapon shop calls it on its card, at most kMaxDisplayName bytes
  std::shared_ptr<engine::Mesh> mesh;  // the model shown in the player's hands
  std::shared_ptr<engine::Material> gunColorMaterial;  // its material
  std::string icon;                                    // sprite path: colour icon for the menus
  std::string blackIcon;                               // sprite path: dark icon for locked guns
  // Kept with the gun for the menus and previews; bullets keep their template's look and trail.
  std::shared_ptr<engine::Material> colorBullet;
  engine::Gradient colorTrail;
  // Level at which the gun unlocks, -1 while unset; the weapon shop fills it from its unlock table.
  int levelUnlock = -1;

  // The longest name a shop card holds on one line at 720 pixels wide.
  static constexpr size_t kMaxDisplayName = 16;
};
