/*
 * Places the shown guns on a stand and backs the camera away until stand and guns fit the part of
 * the screen the interface leaves free. Frame moves guns and holders into place, gathers
 * world-space points from their bounds and the stand's rims, gets the free rectangle from
 * FreeScreenRect and searches for the nearest distance that shows the points. The camera's
 * rotation stays as it is. A gun must be placed before its points are read, and the points must be
 * complete before the search begins.
 */
#include "game/weapons/GunShowcase.h"

#include <array>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/RectTransformUtility.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<GunShowcase>("GunShowcase")
      .Required("stageCamera", &GunShowcase::stageCamera)
      .Required("stand", &GunShowcase::stand)
      .Required("turntable", &GunShowcase::turntable)
      .Required("display", &GunShowcase::display)
      .Field("keepBelow", &GunShowcase::keepBelow)
      .Field("keepAbove", &GunShowcase::keepAbove)
      .Field("margin", &GunShowcase::margin);
});

using engine::Vector3;

// Round things are framed through points on their rims; 16 of them miss the true outline by 2%
// of the radius at most, which the margin covers.
constexpr int kRimPoints = 16;

struct Box {
  Vector3 min, max;
};

// What the camera must see, in world space.
class Points {
 public:
  void Add(Vector3 p) {
    if (_count < _points.size()) _points[_count++] = p;
  }
  // A circle of `radius` about `axis` through `centre`.
  void AddRim(Vector3 centre, Vector3 axis, float radius, Vector3 viewForward) {
    // `a` runs across the view, so points 0 and 8 mark the rim's full width as seen. An axis along
    // the view gives a product near zero, and the world's right then replaces the view direction.
    Vector3 a = Vector3::Cross(axis, viewForward).Normalized();
    if (a.SqrMagnitude() < 0.5f) a = Vector3::Cross(axis, Vector3::Right()).Normalized();
    const Vector3 b = Vector3::Cross(axis, a).Normalized();
    for (int i = 0; i < kRimPoints; ++i) {
      const float angle = 2.0f * engine::kPi * static_cast<float>(i) / kRimPoints;
      Add(centre + a * (radius * std::cos(angle)) + b * (radius * std::sin(angle)));
    }
  }
  size_t size() const { return _count; }
  const Vector3& operator[](size_t i) const { return _points[i]; }
  // The middle of the box around the points, not their average, so a shape with many points pulls
  // no harder than one with few. At least one point must have been added.
  Vector3 Centre() const {
    Vector3 lo = _points[0], hi = _points[0];
    for (size_t i = 1; i < _count; ++i) {
      const Vector3& p = _points[i];
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return (lo + hi) * 0.5f;
  }

 private:
  // Room for Frame's largest case: two rims for the stand and two for the turntable's gun make 64
  // points, and the display gun's corners add 8. Add ignores points beyond that, so a new shape in
  // Frame needs more room here.
  std::array<Vector3, 4 * kRimPoints + 8> _points{};
  size_t _count = 0;
};

// The bounds are in the mesh's own space, before the transform's scale and rotation. Without a
// mesh the box is a default one.
Box MeshBounds(const engine::Transform* t) {
  const auto* filter = t->gameObject()->GetComponent<engine::MeshFilter>();
  const auto mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) return {};
  return {mesh->boundsMin(), mesh->boundsMax()};
}

// Bits 0, 1 and 2 of `i` choose the maximum on x, y and z: 5 gives max x, min y, max z.
Vector3 Corner(const Box& b, int i) {
  return {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
}

// The gun's bounds in its holder's space as the gun's own rotation and scale turn them.
Box BoundsInHolder(const engine::Transform* gun) {
  const Box local = MeshBounds(gun);
  // Starts inside out, so the first corner replaces both ends.
  Box out{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (int i = 0; i < 8; ++i) {
    // Scale comes before rotation, as in the transform itself. The gun's position is left out
    // because Frame derives it from this box.
    const Vector3 p = gun->localRotation() * Vector3::Scale(Corner(local, i), gun->localScale());
    out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
    out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
  }
  return out;
}

}  // namespace

// Gives the first active child with a mesh, or null when the holder is missing, inactive or has no
// such child.
engine::Transform* GunShowcase::ShownGun(engine::Transform* holder) {
  if (!holder || !holder->gameObject()->activeInHierarchy()) return nullptr;
  for (engine::Transform* child : holder->children()) {
    if (!child->gameObject()->activeSelf()) continue;
    const auto* filter = child->gameObject()->GetComponent<engine::MeshFilter>();
    if (filter && filter->sharedMesh()) return child;
  }
  return nullptr;
}

// Works in pixels with y growing upward. Inactive elements take no space.
engine::Rect GunShowcase::FreeScreenRect() const {
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  float bottom = margin, top = height - margin;
  for (const auto& element : keepAbove)
    if (const engine::RectTransform* rt = element.Get(); rt && rt->gameObject()->activeInHierarchy()) {
      const engine::Rect r = engine::RectTransformUtility::ScreenRect(rt);
      // With a margin of 40, an element at y 100 and 200 high raises the bottom to 340.
      bottom = std::max(bottom, r.y + r.height + margin);
    }
  for (const auto& element : keepBelow)
    if (const engine::RectTransform* rt = element.Get(); rt && rt->gameObject()->activeInHierarchy())
      top = std::min(top, engine::RectTransformUtility::ScreenRect(rt).y - margin);
  // When the elements leave too thin a band, they are ignored and the whole height within the
  // margins is used.
  if (top - bottom < kMinimumBand * height) {
    bottom = margin;
    top = height - margin;
  }
  return {margin, bottom, std::max(1.0f, width - 2 * margin), std::max(1.0f, top - bottom)};
}

// The camera and the stand must be set; a holder may be empty or show no gun.
void GunShowcase::Frame() {
  engine::Camera* camera = stageCamera.Get();
  engine::Transform* floor = stand.Get();
  // Distance does not change sizes in an orthographic view, so there is nothing to search for, and
  // the guns stay unplaced too.
  if (camera->orthographic) return;
  engine::Transform* view = camera->transform();
  const Vector3 forward = view->forward(), right = view->right(), up = view->up();

  // The stand: the top and bottom rims of its bounds, read as a round table about its up axis.
  const Box standBox = MeshBounds(floor);
  const Vector3 scale = floor->lossyScale();
  const float standRadius = 0.5f * std::max(std::abs((standBox.max.x - standBox.min.x) * scale.x),
                                            std::abs((standBox.max.z - standBox.min.z) * scale.z));
  const float midX = (standBox.min.x + standBox.max.x) / 2, midZ = (standBox.min.z + standBox.max.z) / 2;
  const Vector3 standTop = floor->TransformPoint({midX, standBox.max.y, midZ});
  const Vector3 standBottom = floor->TransformPoint({midX, standBox.min.y, midZ});
  Points points;
  points.AddRim(standTop, floor->up(), standRadius, forward);
  points.AddRim(standBottom, floor->up(), standRadius, forward);

  // The gun: its bounds' bottom middle at its holder's origin, and the holder on the stand's top.
  for (engine::Transform* holder : {turntable.Get(), display.Get()}) {
    engine::Transform* gun = ShownGun(holder);
    if (!gun) continue;
    const Box b = BoundsInHolder(gun);
    // Bounds from -1 to 3 on x and from -0.2 on y give x = -1 and y = 0.2, which centres the gun
    // and rests its lowest point on the holder's origin.
    gun->SetLocalPosition({-(b.min.x + b.max.x) / 2, -b.min.y, -(b.min.z + b.max.z) / 2});
    holder->SetPosition(standTop);
    if (holder == turntable.Get()) {
      // Every way the gun faces in its turn: the cylinder it sweeps about the holder's up axis.
      const float s = holder->lossyScale().y;
      // Half extents of 3 and 4 give a radius of 5. The y scale stands for all axes, so the holder
      // is taken to be evenly scaled. The cylinder is the same at every turn, so the turntable's
      // angle does not affect the distance.
      const float radius = s * std::hypot((b.max.x - b.min.x) / 2, (b.max.z - b.min.z) / 2);
      const Vector3 axis = holder->up();
      points.AddRim(standTop, axis, radius, forward);
      points.AddRim(standTop + axis * (s * (b.max.y - b.min.y)), axis, radius, forward);
    } else {
      const Box mesh = MeshBounds(gun);
      // The display gun is framed as it stands, so its eight corners are enough. They are read
      // after both moves above, in world space.
      for (int i = 0; i < 8; ++i) points.Add(gun->TransformPoint(Corner(mesh, i)));
    }
  }

  // The camera backs away along its own view until every point lies in the free rectangle, with the
  // middle of what it frames at the rectangle's middle.
  const engine::Rect free = FreeScreenRect();
  const float screenW = static_cast<float>(engine::Screen::width());
  const float screenH = static_cast<float>(engine::Screen::height());
  // Pixels become view coordinates from -1 to 1: on a 1920-high screen, a rectangle from 480 to
  // 1824 gives -0.5 and 0.9, with its middle at 0.2.
  const float x0 = 2 * free.x / screenW - 1, x1 = 2 * (free.x + free.width) / screenW - 1;
  const float y0 = 2 * free.y / screenH - 1, y1 = 2 * (free.y + free.height) / screenH - 1;
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float halfH = std::tan(camera->fieldOfView * 0.5f * engine::kDeg2Rad), halfW = halfH * camera->aspect();
  const Vector3 target = points.Centre();
  // At any distance `d` the target appears at (cx, cy): for cy = 0.2 the eye moves down by 0.2 of
  // the half height seen at that depth.
  auto placeAt = [&](float d) { return target - forward * d - right * (cx * halfW * d) - up * (cy * halfH * d); };
  auto fits = [&](float d) {
    const Vector3 eye = placeAt(d);
    for (size_t i = 0; i < points.size(); ++i) {
      const Vector3 q = points[i] - eye;
      const float depth = Vector3::Dot(q, forward);
      // Checked before the division below, which needs a positive depth.
      if (depth <= camera->nearClipPlane) return false;
      const float nx = Vector3::Dot(q, right) / (depth * halfW), ny = Vector3::Dot(q, up) / (depth * halfH);
      if (nx < x0 || nx > x1 || ny < y0 || ny > y1) return false;
    }
    return true;
  };
  // Distances from the near plane to half the far plane are considered, or to twice the near plane
  // if that is greater.
  float lo = camera->nearClipPlane, hi = std::max(lo * 2, camera->farClipPlane * 0.5f);
  // As the camera backs away the points draw in toward the rectangle's middle, so halving the
  // interval finds the nearest fit; `hi` stays a distance that passed. If the farthest distance
  // fails, the search is skipped and the camera goes there.
  if (fits(hi))
    for (int i = 0; i < 40; ++i) {
      const float mid = (lo + hi) / 2;
      (fits(mid) ? hi : lo) = mid;
    }
  view->SetPosition(placeAt(hi));
}
