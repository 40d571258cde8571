#pragma once
#include "engine/math/Math.h"

namespace engine {

class Material;

// The gradient sky drawn from a sky material's colours ("_SkyTint" overhead, "_HorizonColor",
// "_GroundColor" below the horizon, "_Exposure"), and the ambient light it casts from above, from the
// horizon and from below, as a sky-lit ambient would: mostly the sky's own colours, a fifth the scene's
// ambient colour. Colours are as authored (sRGB).
struct SkyLook {
  Color top, horizon, ground;
  float exposure = 1;
  Color ambientSky, ambientEquator, ambientGround;
  bool hasSky = false;

  // `material` may be null (no sky): then the ambient colour alone lights the scene, a little brighter
  // from above.
  static SkyLook From(const Material* material, Color ambient);
};

}  // namespace engine
