#pragma once
#include <optional>
#include <string>
#include <string_view>

// Every gun of the game. The enumerator's text is what the store keeps for a gun.
enum class GunName : int {
  PISTON1 = 0,
  PISTON2 = 1,
  LAUNCHER1 = 2,
  SHOTGUN1 = 3,
  SHOTGUN2 = 4,
  SMG1 = 5,
  SMG2 = 6,
  SMG3 = 7,
  SMG4 = 8,
  SMG5 = 9,
  none = 10,
};

// The enumerator's name ("PISTON1" … "none"); a value outside the enumeration gives its number.
std::string ToString(GunName gun);
// The enumerator named exactly (case-sensitively) by text, if any.
std::optional<GunName> TryParseGunName(std::string_view text);
// Like TryParseGunName, but anything else (empty, wrong case, unknown) reads as PISTON1.
GunName ParseGunName(std::string_view text);
