#pragma once
#include <array>

#include "engine/math/Math.h"

namespace engine {

class Camera;

// How far in front of the camera the sun's shadows reach, in world units, and how far behind the
// visible slice (towards the sun) casters still count.
inline constexpr float kShadowDistance = 45.0f;
inline constexpr float kShadowCasterReach = 60.0f;

// The corners of the part of a camera's view that receives shadows: near plane to `distance` in front
// of it (or the far plane, if nearer).
std::array<Vector3, 8> ShadowSliceCorners(const Camera& camera, float distance);

// The clip-space matrix of a directional light's shadow map: an orthographic box along `lightDirection`
// (the way the light travels) around the slice's bounding sphere, reaching `casterReach` further towards
// the light. Its centre moves in whole shadow-map texels, so shadows do not shimmer as the camera moves.
Matrix4x4 DirectionalShadowMatrix(const std::array<Vector3, 8>& slice, Vector3 lightDirection, int resolution,
                                  float casterReach);

// The world size of one shadow-map texel for a matrix made by DirectionalShadowMatrix.
float ShadowTexelSize(const Matrix4x4& shadowMatrix, int resolution);

// A point through a column-major matrix, divided by w.
Vector3 ProjectPoint(const Matrix4x4& m, Vector3 p);

}  // namespace engine
