/*
 * Registers the gun families by name, so content can refer to them as text.
 */
#include "game/core/GunType.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterEnum<GunType>(
      "GunType",
      {{"AK", GunType::AK}, {"SHOTGUN", GunType::SHOTGUN}, {"PISTON", GunType::PISTON}, {"GRENADE", GunType::GRENADE}});
});
}  // namespace
