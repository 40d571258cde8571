/*
 * Builds the vertex data for trails and particles on the CPU, without touching GL. Ribbons are
 * appended to the caller's arrays, so several can share one draw. Particles replace the previous
 * contents of their array, and those of every system are sorted together so that overlapping
 * systems blend in the right order.
 */
#include "engine/render/gl/EffectGeometry.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"

namespace engine {

void BuildRibbon(const std::vector<Vector3>& input, float startWidth, float endWidth, const Gradient& gradient,
                 Color tint, Vector3 eye, std::vector<RibbonVertex>& vertices, std::vector<uint32_t>& indices) {
  // Newest first, without repeated points, which have no direction.
  std::vector<Vector3> points;
  points.reserve(input.size());
  for (auto it = input.rbegin(); it != input.rend(); ++it)
    if (points.empty() || (*it - points.back()).SqrMagnitude() > 1e-10f) points.push_back(*it);
  if (points.size() < 2) return;

  std::vector<float> along(points.size(), 0.0f);
  for (size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + Vector3::Distance(points[i], points[i - 1]);
  const float length = along.back();

  // Vertices of earlier ribbons may already be in the array, so this ribbon's indices start after
  // them.
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  Vector3 side = Vector3::Right();
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector3 p = points[i];
    // Inner points take the direction between their two neighbours, which smooths the bends; the
    // two end points use their single segment.
    const Vector3 tangent = points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0];
    const Vector3 across = Vector3::Cross(tangent, eye - p);
    // Seen end-on the ribbon has no facing side; keep the last one rather than collapse.
    if (across.SqrMagnitude() > 1e-12f) side = across.Normalized();
    const float t = length > 0 ? along[i] / length : 0.0f;
    const float half = (startWidth + (endWidth - startWidth) * t) * 0.5f;
    Color c = gradient.Evaluate(t);
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    vertices.push_back({p - side * half, {t, 0}, c});
    vertices.push_back({p + side * half, {t, 1}, c});
  }
  for (uint32_t i = 0; i + 1 < points.size(); ++i) {
    // Each point owns two vertices. With base 0, segment 1 gives a = 2 and the triangles 2, 3, 5
    // and 2, 5, 4.
    const uint32_t a = base + 2 * i;
    indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}

void CollectParticles(const std::vector<ParticleSystem*>& systems, Vector3 eye, std::vector<ParticleQuad>& out) {
  out.clear();
  for (const ParticleSystem* system : systems)
    for (const Particle& p : system->particles()) {
      const float life = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f;
      // Stays at 1 until 70% of the lifetime has passed, then falls evenly: at life 0.85 it is
      // 0.15 / 0.3 = 0.5.
      const float fade = Clamp01((1.0f - life) / kParticleFadeFraction);
      Color c = p.color;
      c.a *= fade;
      if (c.a <= 0.0f || p.size <= 0.0f) continue;
      out.push_back({p.position, p.size, c});
    }
  std::stable_sort(out.begin(), out.end(), [eye](const ParticleQuad& a, const ParticleQuad& b) {
    return (a.position - eye).SqrMagnitude() > (b.position - eye).SqrMagnitude();
  });
}

}  // namespace engine
