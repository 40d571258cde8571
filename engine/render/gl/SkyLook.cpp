/*
 * Turns a sky material, or its absence, into gradient colours and three ambient colours. The
 * gradient is filled from top to ground, because a missing horizon is derived from the top and a
 * missing ground from the horizon. The ambient colours are blended last, from the finished
 * gradient.
 */
#include "engine/render/gl/SkyLook.h"

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
Color Scale(Color c, float s) { return {c.r * s, c.g * s, c.b * s, 1}; }

struct Ids {
  int skyTint = Shader::PropertyToID("_SkyTint");
  int horizon = Shader::PropertyToID("_HorizonColor");
  int ground = Shader::PropertyToID("_GroundColor");
  int exposure = Shader::PropertyToID("_Exposure");
  int tint = Shader::PropertyToID("_Tint");
};

}  // namespace

SkyLook SkyLook::From(const Material* material, Color ambient) {
  SkyLook s;
  ambient.a = 1;
  if (!material) {
    s.top = s.horizon = s.ground = ambient;
    s.ambientSky = Scale(ambient, 1.15f);
    s.ambientEquator = ambient;
    s.ambientGround = Scale(ambient, 0.75f);
    return s;
  }
  // Built on the first call that has a material; later calls reuse the ids.
  static const Ids ids;
  s.hasSky = true;
  const Color* top = material->colors.Find(ids.skyTint);
  if (!top) top = material->colors.Find(Material::BaseColorId());
  if (!top) top = material->colors.Find(ids.tint);
  s.top = top ? *top : Color(0.35f, 0.55f, 0.85f);
  const Color* horizon = material->colors.Find(ids.horizon);
  // With no colours set, the top's red of 0.35 gives a horizon red of 0.35 + 0.65 * 0.45 = 0.6425
  // and a ground red of about 0.353.
  s.horizon = horizon ? *horizon : Mix(s.top, Color::White(), 0.45f);
  const Color* ground = material->colors.Find(ids.ground);
  s.ground = ground ? *ground : Scale(s.horizon, 0.55f);
  s.top.a = s.horizon.a = s.ground.a = 1;
  // A negative exposure counts as 0, which leaves a fifth of `ambient` as the only ambient light.
  if (const float* e = material->floats.Find(ids.exposure)) s.exposure = *e > 0 ? *e : 0;

  // Each direction sees a blur of the sky around it, so the colours run into each other.
  constexpr float kOwn = 0.8f;
  s.ambientSky = Mix(ambient, Scale(Mix(s.top, s.horizon, 0.35f), s.exposure), kOwn);
  s.ambientEquator = Mix(ambient, Scale(Mix(Mix(s.horizon, s.top, 0.3f), s.ground, 0.2f), s.exposure), kOwn);
  s.ambientGround = Mix(ambient, Scale(Mix(s.ground, s.horizon, 0.3f), s.exposure), kOwn);
  return s;
}

}  // namespace engine
