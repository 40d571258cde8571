/*
 * Converts guns to and from their stored text through one name table, searched linearly when
 * parsing.
 */
#include "game/playerdata/GunName.h"

#include <array>

namespace {

// The position is the enumerator's value, so the order must match GunName: SMG1 is 5 and sits at
// index 5.
constexpr std::array<std::string_view, 11> kNames = {"PISTON1", "PISTON2", "LAUNCHER1", "SHOTGUN1", "SHOTGUN2", "SMG1",
                                                     "SMG2",    "SMG3",    "SMG4",      "SMG5",     "none"};

}  // namespace

std::string ToString(GunName gun) {
  const int value = static_cast<int>(gun);
  if (value >= 0 && value < static_cast<int>(kNames.size())) return std::string(kNames[value]);
  return std::to_string(value);
}

std::optional<GunName> TryParseGunName(std::string_view text) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == text) return static_cast<GunName>(i);
  }
  return std::nullopt;
}

GunName ParseGunName(std::string_view text) { return TryParseGunName(text).value_or(GunName::PISTON1); }
