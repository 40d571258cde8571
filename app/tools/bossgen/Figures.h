#pragma once
// The bosses' figures. A boss stands at the boss map's position, turned to face the gun: its front is
// its local -z, so every balloon sits on the -z side of the part it covers. Classic bosses follow the
// part names the boss code looks for ("StandAloneBalloon…", "…_BalloonRing", "pelvis_BalloonRing",
// "dau_boss…"). A small-balloon boss is split into heart groups: each group object holds its balloons
// under its first child and its heart balloon after them, and popping the heart pops the group. Small
// balloons carry no rigid body, so each is a static collider of its own and switching one off never
// rebuilds a compound body.
#include <string>
#include <vector>

#include "app/tools/lib/Objects.h"

namespace bossgen {

using tools::Json;
using tools::Vector3;

// Every balloon centre and radius written for one boss, in the figure's space, to check for overlaps.
struct Placed {
  std::string name;
  Vector3 centre;
  float radius;
};

// Each returns the figure, under the object "Figure", and adds every balloon it places to `placed`.
Json Giant(std::vector<Placed>& placed);
Json Golem(std::vector<Placed>& placed);
Json Jelly(std::vector<Placed>& placed);
Json Colossus(std::vector<Placed>& placed);

}  // namespace bossgen
