#include "game/combat/Gun.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] {
  // Gun names are registered with the catalogue, the content that names guns first; the unlock table
  // and the player's stored gun use the same names.
  using N = GunName;
  engine::RegisterEnum<N>("GunName", {{"PISTON1", N::PISTON1},
                                      {"PISTON2", N::PISTON2},
                                      {"LAUNCHER1", N::LAUNCHER1},
                                      {"SHOTGUN1", N::SHOTGUN1},
                                      {"SHOTGUN2", N::SHOTGUN2},
                                      {"SMG1", N::SMG1},
                                      {"SMG2", N::SMG2},
                                      {"SMG3", N::SMG3},
                                      {"SMG4", N::SMG4},
                                      {"SMG5", N::SMG5},
                                      {"none", N::none}});
  engine::RegisterRecord<Gun>("Gun")
      .Field("gunName", &Gun::gunName)
      .Field("gunType", &Gun::gunType)
      .Field("displayName", &Gun::displayName)
      .Field("mesh", &Gun::mesh)
      .Field("gunColorMaterial", &Gun::gunColorMaterial)
      .Field("icon", &Gun::icon)
      .Field("blackIcon", &Gun::blackIcon)
      .Field("colorBullet", &Gun::colorBullet)
      .Field("colorTrail", &Gun::colorTrail)
      .Field("levelUnlock", &Gun::levelUnlock);
});
}  // namespace
