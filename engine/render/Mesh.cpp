/*
 * Builds triangle meshes from simple shapes on first use. Built gives each part its own Builder,
 * lets the matching Add function fill it around the origin, then moves the result into place and
 * appends it to one Geometry split by submesh. That geometry is kept until MarkChanged drops it,
 * so a change to the parts after a build shows only once MarkChanged is called. Procedural shares
 * whole meshes by shape and size.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/content/Registry.h"

namespace engine {
namespace {

constexpr int kSlices = 24;
constexpr int kStacks = 16;  // even, so a capsule splits at its equator

struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> tri;

  uint32_t Vertex(Vector3 p, Vector3 normal, Vector2 t) {
    v.push_back(p);
    n.push_back(normal.Normalized());
    uv.push_back(t);
    return static_cast<uint32_t>(v.size() - 1);
  }
  // Adds the triangle wound so that its face normal agrees with its vertex normals (outside).
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    if (face.SqrMagnitude() < 1e-14f) return;  // a sliver at a pole
    // Swapping two corners turns a face that points against its normals, so callers can pass
    // corners in either direction.
    if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    tri.insert(tri.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a-b-c-d around the edge
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // Joins rows of (cols + 1) vertices starting at `first`.
  void Grid(uint32_t first, int rows, int cols) {
    const uint32_t stride = static_cast<uint32_t>(cols + 1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // With 24 columns the stride is 25, so row 1, column 2 is first + 27 and the same column
        // one row on is first + 52.
        uint32_t a = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
        Quad(a, a + 1, a + stride + 1, a + stride);
      }
  }
};

void AddBox(Builder& b, Vector3 size) {
  const Vector3 h = size * 0.5f;
  const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      Vector3 n = axes[axis] * sign;
      // The next two axes in turn lie in the plane of the face: for up they are forward and right.
      Vector3 u = axes[(axis + 1) % 3], w = axes[(axis + 2) % 3];
      Vector3 c = Vector3::Scale(n, h);
      Vector3 du = Vector3::Scale(u, h), dw = Vector3::Scale(w, h);
      // Each face has four vertices of its own, since a corner shared between faces could not
      // carry a flat normal for each.
      uint32_t i0 = b.Vertex(c - du - dw, n, {0, 0});
      uint32_t i1 = b.Vertex(c + du - dw, n, {1, 0});
      uint32_t i2 = b.Vertex(c + du + dw, n, {1, 1});
      uint32_t i3 = b.Vertex(c - du + dw, n, {0, 1});
      b.Quad(i0, i1, i2, i3);
    }
}

// Latitude rings from the top pole down; `ringOffset(i)` lifts ring i (a capsule's two halves).
template <class Offset>
void AddRings(Builder& b, Vector3 radii, const std::vector<float>& phis, Offset ringOffset) {
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  for (size_t i = 0; i < phis.size(); ++i) {
    const float phi = phis[i];
    // The last vertex repeats the first position with u at 1, so the texture does not run
    // backwards across the seam.
    for (int s = 0; s <= kSlices; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / kSlices;
      Vector3 unit{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      Vector3 p = Vector3::Scale(unit, radii) + Vector3(0, ringOffset(i), 0);
      // The normal of an ellipsoid is the unit direction divided by the radii.
      Vector3 normal{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
      b.Vertex(p, normal, {static_cast<float>(s) / kSlices, 1.0f - phi / kPi});
    }
  }
  // The vertices of a pole ring practically coincide, so one triangle of each quad there has no
  // area and Triangle drops it.
  b.Grid(first, static_cast<int>(phis.size()) - 1, kSlices);
}

void AddSphere(Builder& b, Vector3 size) {
  std::vector<float> phis;
  for (int i = 0; i <= kStacks; ++i) phis.push_back(kPi * static_cast<float>(i) / kStacks);
  AddRings(b, size * 0.5f, phis, [](size_t) { return 0.0f; });
}

void AddCapsule(Builder& b, Vector3 size) {
  const float r = size.x * 0.5f;
  // A size of (1, 2, 1) gives a radius of 0.5 and 0.5 of straight wall on each side of the centre.
  // A height below the width gives 0, which leaves a sphere. size.z is not read.
  const float straight = std::max(size.y * 0.5f - r, 0.0f);
  std::vector<float> phis;
  for (int i = 0; i <= kStacks / 2; ++i) phis.push_back(kPi * static_cast<float>(i) / kStacks);
  const size_t top = phis.size();  // the equator ring is repeated, once per half: the straight part joins them
  for (int i = kStacks / 2; i <= kStacks; ++i) phis.push_back(kPi * static_cast<float>(i) / kStacks);
  // Rings 0 to 8 are lifted and 9 to 17 lowered, so the quads between 8 and 9 form the wall.
  AddRings(b, {r, r, r}, phis, [&](size_t i) { return i < top ? straight : -straight; });
}

void AddCylinder(Builder& b, Vector3 size) {
  const float r = size.x * 0.5f, h = size.y * 0.5f;
  const uint32_t side = static_cast<uint32_t>(b.v.size());
  for (float y : {h, -h})
    for (int s = 0; s <= kSlices; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / kSlices;
      Vector3 dir{std::cos(theta), 0, std::sin(theta)};
      b.Vertex(dir * r + Vector3(0, y, 0), dir, {static_cast<float>(s) / kSlices, y > 0 ? 1.0f : 0.0f});
    }
  // The wall's rings hold sideways normals; the caps below add rims of their own so that the edge
  // stays sharp.
  b.Grid(side, 1, kSlices);
  for (float sign : {1.0f, -1.0f}) {
    Vector3 n{0, sign, 0};
    uint32_t centre = b.Vertex({0, sign * h, 0}, n, {0.5f, 0.5f});
    const uint32_t ring = static_cast<uint32_t>(b.v.size());
    for (int s = 0; s <= kSlices; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / kSlices;
      b.Vertex({std::cos(theta) * r, sign * h, std::sin(theta) * r}, n,
               {0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta)});
    }
    // A fan around the centre. Triangle settles the winding, so the same loop serves top and
    // bottom.
    for (uint32_t s = 0; s < kSlices; ++s) b.Triangle(centre, ring + s, ring + s + 1);
  }
}

void AddQuad(Builder& b, Vector3 size) {
  const float x = size.x * 0.5f, y = size.y * 0.5f;
  const Vector3 n{0, 0, -1};
  uint32_t a = b.Vertex({-x, -y, 0}, n, {0, 0});
  uint32_t c = b.Vertex({x, -y, 0}, n, {1, 0});
  uint32_t d = b.Vertex({x, y, 0}, n, {1, 1});
  uint32_t e = b.Vertex({-x, y, 0}, n, {0, 1});
  b.Quad(a, c, d, e);
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Procedural(MeshShape shape, Vector3 size) {
  static std::mutex mutex;
  static std::map<std::tuple<int, float, float, float>, std::shared_ptr<Mesh>> cache;
  std::lock_guard lock(mutex);
  // Sizes must match exactly to share a mesh. Callers get the cached object itself, so editing it
  // changes it for everyone holding that shape and size, and the cache keeps it alive.
  auto& slot = cache[{static_cast<int>(shape), size.x, size.y, size.z}];
  if (!slot) {
    MeshPart part;
    part.shape = shape;
    part.size = size;
    slot = std::make_shared<Mesh>(std::vector<MeshPart>{part});
  }
  return slot;
}

// An index out of range gives an empty list. Otherwise the reference points into the cached
// geometry and ends when MarkChanged drops it.
const std::vector<uint32_t>& Mesh::triangles(int submesh) const {
  static const std::vector<uint32_t> kNone;
  const Geometry& g = Built();
  return submesh >= 0 && submesh < static_cast<int>(g.submeshes.size()) ? g.submeshes[static_cast<size_t>(submesh)]
                                                                        : kNone;
}

void Mesh::MarkChanged() {
  std::lock_guard lock(_mutex);
  _geometry.reset();
}

const Mesh::Geometry& Mesh::Built() const {
  std::lock_guard lock(_mutex);
  if (_geometry) return *_geometry;
  auto g = std::make_unique<Geometry>();
  for (const MeshPart& part : parts) {
    Builder b;
    switch (part.shape) {
      case MeshShape::None: break;
      case MeshShape::Box: AddBox(b, part.size); break;
      case MeshShape::Sphere: AddSphere(b, part.size); break;
      case MeshShape::Capsule: AddCapsule(b, part.size); break;
      case MeshShape::Cylinder: AddCylinder(b, part.size); break;
      case MeshShape::Quad: AddQuad(b, part.size); break;
    }
    // Each Builder counts its vertices from 0, so its indices are shifted past the parts already
    // added: after a box with 24 vertices, the next part's index 0 becomes 24.
    const uint32_t base = static_cast<uint32_t>(g->vertices.size());
    for (size_t i = 0; i < b.v.size(); ++i) {
      g->vertices.push_back(part.position + part.rotation * b.v[i]);
      // A normal is a direction, so the part's position is left out.
      g->normals.push_back(part.rotation * b.n[i]);
      g->uv.push_back(part.TextureCoord(b.uv[i]));
    }
    const size_t sub = static_cast<size_t>(std::max(part.submesh, 0));
    // A part in submesh 2 creates 0 and 1 too, empty if nothing fills them, so that list positions
    // match the authored numbers. Negative numbers were taken as 0 above.
    if (g->submeshes.size() <= sub) g->submeshes.resize(sub + 1);
    for (uint32_t index : b.tri) g->submeshes[sub].push_back(base + index);
  }
  if (!g->vertices.empty()) {
    // Starting from a real vertex rather than the origin keeps the bounds tight for a mesh that
    // lies away from it.
    g->min = g->max = g->vertices[0];
    for (const Vector3& p : g->vertices) {
      g->min = {std::min(g->min.x, p.x), std::min(g->min.y, p.y), std::min(g->min.z, p.z)};
      g->max = {std::max(g->max.x, p.x), std::max(g->max.y, p.y), std::max(g->max.z, p.z)};
    }
  }
  _geometry = std::move(g);
  return *_geometry;
}

namespace {
Registrar reg([] {
  RegisterEnum<MeshShape>("MeshShape", {{"None", MeshShape::None},
                                        {"Box", MeshShape::Box},
                                        {"Sphere", MeshShape::Sphere},
                                        {"Capsule", MeshShape::Capsule},
                                        {"Cylinder", MeshShape::Cylinder},
                                        {"Quad", MeshShape::Quad}});
  RegisterRecord<MeshPart>("MeshPart")
      .Field("shape", &MeshPart::shape)
      .Field("size", &MeshPart::size)
      .Field("position", &MeshPart::position)
      .Field("rotation", &MeshPart::rotation)
      .Field("submesh", &MeshPart::submesh)
      .Field("uvOffset", &MeshPart::uvOffset)
      .Field("uvScale", &MeshPart::uvScale);
  // Only the parts are read from content; vertices, triangles and bounds are derived from them.
  RegisterAsset<Mesh>("Mesh").Field("parts", &Mesh::parts);
});
}  // namespace

}  // namespace engine
