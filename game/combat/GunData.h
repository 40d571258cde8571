#pragma once
#include <vector>

#include "engine/content/Asset.h"
#include "game/combat/Gun.h"

// The authored gun catalogue. A gun's index in `guns` is its gun id.
class GunData : public engine::Asset {
 public:
  // Where the game's catalogue lives.
  static constexpr const char* kResourcePath = "Guns/GunData";

  std::vector<Gun> guns;

  // The gun id of the first gun of that name, or -1.
  int IndexOf(GunName name) const;

  // Throws ContentError (file, pointer, what) for a catalogue the game cannot play with: a gun name
  // missing, listed twice or `none`, a gun without a model or material, a family that does not fit
  // the name (PISTON* single shot, SHOTGUN* spread, SMG* automatic, LAUNCHER* grenade), or a display
  // name that is empty or longer than a shop card holds.
  void Check() const;
};
