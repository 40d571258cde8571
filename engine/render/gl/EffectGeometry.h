#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Gradient.h"

namespace engine {

class ParticleSystem;

struct RibbonVertex {
  Vector3 position;
  Vector2 uv;  // u along the trail (0 at the newest point), v across it
  Color color;
};

// A camera-facing ribbon through `points` (oldest first, as TrailRenderer keeps them): width and colour
// run from the newest point (startWidth, gradient at 0) to the oldest (endWidth, gradient at 1) by
// length along the trail, the colour multiplied by `tint`. Appends two vertices per point and two
// triangles per segment to the outputs; fewer than two distinct points add nothing.
void BuildRibbon(const std::vector<Vector3>& points, float startWidth, float endWidth, const Gradient& gradient,
                 Color tint, Vector3 eye, std::vector<RibbonVertex>& vertices, std::vector<uint32_t>& indices);

// One billboard particle, as the particle shader reads it.
struct ParticleQuad {
  Vector3 position;
  float size;
  Color color;
};
static_assert(sizeof(ParticleQuad) == 8 * sizeof(float));

// Fraction of a particle's lifetime over which it fades out at the end, so bursts dissolve rather than
// blink out.
inline constexpr float kParticleFadeFraction = 0.3f;

// Every live particle of the systems as a billboard, sorted far to near from the eye for blending.
void CollectParticles(const std::vector<ParticleSystem*>& systems, Vector3 eye, std::vector<ParticleQuad>& out);

}  // namespace engine
