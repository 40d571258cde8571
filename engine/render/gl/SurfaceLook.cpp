/*
 * Reduces a material's named properties to the fixed set of values a draw needs, with defaults for
 * those that are unset.
 */
#include "engine/render/gl/SurfaceLook.h"

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

struct Ids {
  int legacyColor = Shader::PropertyToID("_Color");
  int smoothness = Shader::PropertyToID("_Smoothness");
  int glossiness = Shader::PropertyToID("_Glossiness");
  int surface = Shader::PropertyToID("_Surface");
};

// The ids are looked up on the first call, not during static initialisation, and kept from then
// on.
const Ids& PropertyIds() {
  static const Ids ids;
  return ids;
}

}  // namespace

SurfaceLook SurfaceLook::Of(const Material& material) {
  const Ids& ids = PropertyIds();
  SurfaceLook look;
  const std::string& shader = material.shader;
  const bool effect = shader == "Particle" || shader == "Trail";
  // A shader name not listed here is drawn as lit.
  look.shader = (shader == "Unlit" || shader == "Skybox" || effect) ? SurfaceShader::Unlit : SurfaceShader::Lit;
  if (const Color* c = material.colors.Find(Material::BaseColorId()))
    look.color = *c;
  else if (const Color* legacy = material.colors.Find(ids.legacyColor))
    look.color = *legacy;
  if (const Color* e = material.colors.Find(Material::EmissionColorId())) look.emission = *e;
  // _Smoothness wins over _Glossiness; with neither, the default of 0.5 stays.
  if (const float* s = material.floats.Find(ids.smoothness))
    look.smoothness = Clamp01(*s);
  else if (const float* g = material.floats.Find(ids.glossiness))
    look.smoothness = Clamp01(*g);
  look.texture = material.mainTexture();
  const float* surface = material.floats.Find(ids.surface);
  // The property is a float, so a threshold decides: 0 or unset is opaque, 1 transparent.
  look.transparent = effect || (surface && *surface >= 0.5f);
  return look;
}

}  // namespace engine
