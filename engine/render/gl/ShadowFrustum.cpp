#include "engine/render/gl/ShadowFrustum.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"

namespace engine {

std::array<Vector3, 8> ShadowSliceCorners(const Camera& camera, float distance) {
  const float nearZ = camera.nearClipPlane;
  const float farZ = std::max(nearZ + 0.01f, std::min(camera.farClipPlane, distance));
  std::array<Vector3, 8> out;
  int i = 0;
  for (float z : {nearZ, farZ})
    for (float y : {0.0f, 1.0f})
      for (float x : {0.0f, 1.0f}) out[static_cast<size_t>(i++)] = camera.ViewportToWorldPoint({x, y, z});
  return out;
}

Matrix4x4 DirectionalShadowMatrix(const std::array<Vector3, 8>& slice, Vector3 lightDirection, int resolution,
                                  float casterReach) {
  const Vector3 forward = lightDirection.Normalized();
  // Any up that is not parallel to the light will do.
  const Vector3 helper = std::abs(forward.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
  const Vector3 right = Vector3::Cross(helper, forward).Normalized();
  const Vector3 up = Vector3::Cross(forward, right);

  Vector3 centre;
  for (const Vector3& c : slice) centre += c;
  centre = centre / 8.0f;
  float radius = 0;
  for (const Vector3& c : slice) radius = std::max(radius, Vector3::Distance(c, centre));
  // Rounded up so the box keeps its size from frame to frame as the view turns.
  radius = std::ceil(radius * 16.0f) / 16.0f;

  const float texel = 2.0f * radius / static_cast<float>(std::max(resolution, 1));
  float cx = Vector3::Dot(centre, right), cy = Vector3::Dot(centre, up);
  cx = std::floor(cx / texel) * texel;
  cy = std::floor(cy / texel) * texel;
  const float cz = Vector3::Dot(centre, forward);
  // Depth runs from casterReach towards the light to radius beyond the centre.
  const float zNear = cz - radius - casterReach, zFar = cz + radius;

  Matrix4x4 m;
  const float sx = 1.0f / radius, sz = 2.0f / (zFar - zNear);
  // Rows of the matrix: x' = (p.right - cx) / r, y' = (p.up - cy) / r, z' = (p.forward - zNear) * sz - 1.
  const Vector3 rows[3] = {right * sx, up * sx, forward * sz};
  const float offsets[3] = {-cx * sx, -cy * sx, -zNear * sz - 1.0f};
  for (int r = 0; r < 3; ++r) {
    m.m[0 * 4 + r] = rows[r].x;
    m.m[1 * 4 + r] = rows[r].y;
    m.m[2 * 4 + r] = rows[r].z;
    m.m[3 * 4 + r] = offsets[r];
  }
  m.m[3] = m.m[7] = m.m[11] = 0;
  m.m[15] = 1;
  return m;
}

float ShadowTexelSize(const Matrix4x4& m, int resolution) {
  // The first row is the light's right axis divided by the box's half width.
  const float inverseHalfWidth = Vector3{m.m[0], m.m[4], m.m[8]}.Magnitude();
  return inverseHalfWidth > 0 ? 2.0f / (inverseHalfWidth * static_cast<float>(std::max(resolution, 1))) : 0.0f;
}

Vector3 ProjectPoint(const Matrix4x4& m, Vector3 p) {
  const float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
  const Vector3 v = m.MultiplyPoint(p);
  return std::abs(w) > 1e-12f ? v / w : v;
}

}  // namespace engine
