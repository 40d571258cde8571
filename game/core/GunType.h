#pragma once

// The firing family of a gun: how the trigger behaves (automatic while held, a spread per tap, one
// bullet per tap, one grenade-launcher shot per tap with its own sound).
enum class GunType : int {
  AK = 0,
  SHOTGUN = 1,
  PISTON = 2,
  GRENADE = 3,
};
