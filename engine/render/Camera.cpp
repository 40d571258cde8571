/*
 * Converts points between world, viewport and screen space and builds the matrices for drawing.
 * The screen calls only scale pixels and hand over to the viewport pair, which works in the
 * camera's own axes with half extents from halfHeight and aspect; projectionMatrix uses the same
 * extents. Only the view matrix goes through renderedRotation. OnEnable and OnDisable keep the
 * shared list that Main searches.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"

namespace engine {
namespace {

std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}

// Avoids dividing by a depth of exactly zero (a point in the camera's plane).
float SafeDepth(float z) {
  // The sign is kept, so a point just behind the plane still comes out mirrored.
  constexpr float kTiny = 1e-6f;
  return std::abs(z) < kTiny ? (z < 0 ? -kTiny : kTiny) : z;
}

}  // namespace

Camera* Camera::Main() {
  for (Camera* c : Enabled())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() { std::erase(Enabled(), this); }

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

// Half of a 60 degree view is 30 degrees, whose tangent gives about 0.577 units of height at depth
// 1.
float Camera::halfHeight() const { return orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * kDeg2Rad); }

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const float hh = halfHeight();
  const float hw = hh * aspect();
  // Maps 0..1 to -1..1 about the view's centre: 0.75 becomes 0.5, halfway to the right or top
  // edge.
  const float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
  const float scale = orthographic ? 1.0f : viewport.z;
  Vector3 local{nx * hw * scale, ny * hh * scale, viewport.z};
  return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  // Undoes ViewportToWorldPoint: the offset from the camera is turned back into its own axes
  // before the half extents divide it.
  Vector3 local = transform()->rotation().Inverse() * (world - transform()->position());
  const float hh = halfHeight();
  const float hw = hh * aspect();
  const float scale = orthographic ? 1.0f : SafeDepth(local.z);
  // The depth returned is the true one, not the nudged divisor.
  return {(local.x / (hw * scale) + 1) * 0.5f, (local.y / (hh * scale) + 1) * 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ViewportToWorldPoint(
      {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z});
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, farClipPlane});
  // In perspective the rays fan out from the camera's position; in orthographic mode the two
  // points differ only along forward, so the rays are parallel.
  return Ray(nearPoint, farPoint - nearPoint);
}

Quaternion Camera::renderedRotation() const { return (transform()->rotation() * renderRotation).Normalized(); }

Matrix4x4 Camera::worldToCameraMatrix() const {
  Matrix4x4 mirrorZ = Matrix4x4::TRS({}, Quaternion::Identity(), {1, 1, -1});
  Matrix4x4 unrotate = Matrix4x4::TRS({}, renderedRotation().Inverse(), Vector3::One());
  Matrix4x4 untranslate = Matrix4x4::TRS(-transform()->position(), Quaternion::Identity(), Vector3::One());
  // Applies right to left: a world point is first moved relative to the camera, then turned into
  // its axes, then mirrored.
  return mirrorZ * unrotate * untranslate;
}

Matrix4x4 Camera::projectionMatrix() const {
  Matrix4x4 p;
  const float n = nearClipPlane, f = farClipPlane;
  const float hh = halfHeight();
  const float hw = hh * aspect();
  for (float& v : p.m) v = 0;
  if (orthographic) {
    p.m[0] = 1 / hw;
    p.m[5] = 1 / hh;
    p.m[10] = -2 / (f - n);
    p.m[14] = -(f + n) / (f - n);
    p.m[15] = 1;
  } else {
    p.m[0] = 1 / hw;
    p.m[5] = 1 / hh;
    // The entries run column by column, and m[11] puts -z into w for the perspective divide. At z
    // = -n, m[10] and m[14] give -n over a w of n, which is -1; at z = -f they give 1. The two
    // planes must differ, or this divides by zero.
    p.m[10] = -(f + n) / (f - n);
    p.m[11] = -1;
    p.m[14] = -2 * f * n / (f - n);
  }
  return p;
}

namespace {
Registrar reg([] {
  RegisterEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                      {"SolidColor", CameraClearFlags::SolidColor},
                                                      {"Depth", CameraClearFlags::Depth},
                                                      {"Nothing", CameraClearFlags::Nothing}});
  RegisterComponent<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth);
});
}  // namespace

}  // namespace engine
