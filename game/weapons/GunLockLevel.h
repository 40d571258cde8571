#pragma once
#include "game/playerdata/GunName.h"

// One row of the weapon shop's unlock table: the gun is a reward gun that unlocks at that level.
struct GunLockLevel {
  GunName name = GunName::PISTON1;
  int level = 0;
};
