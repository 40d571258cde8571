/*
 * Registers the unlock row as a content record with its gun and level.
 */
#include "game/weapons/GunLockLevel.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterRecord<GunLockLevel>("GunLockLevel")
      .Field("name", &GunLockLevel::name)
      .Field("level", &GunLockLevel::level);
});
}  // namespace
