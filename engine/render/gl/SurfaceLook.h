#pragma once
#include <memory>

#include "engine/math/Math.h"

namespace engine {

class Material;
class Texture;

enum class SurfaceShader : unsigned char { Lit, Unlit };

// What the window back end needs from a material to draw a mesh with it, read from its named properties:
// "_BaseColor" (white when unset, as a fresh lit material is), "_BaseMap" / "_MainTex", "_EmissionColor",
// "_Smoothness". "_Surface" 1 makes it transparent (alpha-blended, drawn far to near); the "Particle" and
// "Trail" shaders always are.
struct SurfaceLook {
  SurfaceShader shader = SurfaceShader::Lit;
  Color color = Color::White();
  Color emission{0, 0, 0, 0};
  float smoothness = 0.5f;
  std::shared_ptr<Texture> texture;
  bool transparent = false;

  static SurfaceLook Of(const Material& material);
};

}  // namespace engine
