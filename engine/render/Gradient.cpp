/*
 * Samples a colour gradient by scanning the keys once for the nearest on either side of `t` and
 * blending the two.
 */
#include "engine/render/Gradient.h"

#include <algorithm>

#include "engine/content/Registry.h"

namespace engine {

Color Gradient::Evaluate(float t) const {
  if (keys.empty()) return Color::White();
  // Keys may be authored in any order.
  const GradientKey* lo = nullptr;
  const GradientKey* hi = nullptr;
  for (const GradientKey& k : keys) {
    if (k.time <= t && (!lo || k.time >= lo->time)) lo = &k;
    if (k.time >= t && (!hi || k.time < hi->time)) hi = &k;
  }
  if (!lo) return hi->color;
  if (!hi) return lo->color;
  // A key exactly at `t` is both neighbours, so this avoids dividing by zero. Where several keys
  // share that time, the last one listed wins.
  if (hi->time <= lo->time) return lo->color;
  const float f = (t - lo->time) / (hi->time - lo->time);
  const Color& a = lo->color;
  const Color& b = hi->color;
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

namespace {
Registrar reg([] {
  RegisterRecord<GradientKey>("GradientKey").Field("time", &GradientKey::time).Field("color", &GradientKey::color);
  RegisterRecord<Gradient>("Gradient").Field("keys", &Gradient::keys);
});
}  // namespace

}  // namespace engine
