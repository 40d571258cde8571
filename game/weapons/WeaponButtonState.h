#pragma once
#include <cstdint>

// The state of a gun button on the weapon screens. Exactly one button is meant to be Selected:
// the gun in hand or under preview.
enum class WeaponButtonState : int32_t {
  Lock = 0,
  Selected = 1,
  NotSelected = 2,
};
