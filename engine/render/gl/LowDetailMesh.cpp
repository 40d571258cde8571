/*
 * Generates coarse triangle meshes from a list of shape parts. Each part is built around the
 * origin in its own Builder, then rotated, moved and appended to the shared output with its
 * indices shifted. The shape functions only place vertices and outward normals; Builder::Triangle
 * settles the winding from those normals. Spheres and capsules go through one ring generator, and
 * SlicesFor maps a radius on screen to a slice count for Build.
 */
#include "engine/render/gl/LowDetailMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The same winding and normal rules as the full-detail builder, with the detail a parameter.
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
  // When the cross product points against the sum of the corner normals, b and c swap, so the
  // normals must be stored before the triangle is added. A dropped sliver leaves its vertices in
  // place, which keeps the indices already handed out valid.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    if (face.SqrMagnitude() < 1e-14f) return;  // a sliver at a pole
    if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    tri.insert(tri.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // Expects (rows + 1) * (cols + 1) vertices from `first` on, row by row. The extra column repeats
  // the seam position so that u can reach 1 there. With cols = 8 the stride is 9, and the first
  // cell joins vertices 0, 1, 10 and 9.
  void Grid(uint32_t first, int rows, int cols) {
    const uint32_t stride = static_cast<uint32_t>(cols + 1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const uint32_t a = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
        Quad(a, a + 1, a + stride + 1, a + stride);
      }
  }
};

void AddBox(Builder& b, Vector3 size) {
  const Vector3 h = size * 0.5f;
  const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      const Vector3 n = axes[axis] * sign;
      const Vector3 u = axes[(axis + 1) % 3], w = axes[(axis + 2) % 3];
      // c is the face's centre, du and dw its half edges. Faces share no vertices because each
      // corner needs three different normals, hence 24 vertices for 12 triangles.
      const Vector3 c = Vector3::Scale(n, h), du = Vector3::Scale(u, h), dw = Vector3::Scale(w, h);
      const uint32_t i0 = b.Vertex(c - du - dw, n, {0, 0});
      const uint32_t i1 = b.Vertex(c + du - dw, n, {1, 0});
      const uint32_t i2 = b.Vertex(c + du + dw, n, {1, 1});
      const uint32_t i3 = b.Vertex(c - du + dw, n, {0, 1});
      b.Quad(i0, i1, i2, i3);
    }
}

template <class Offset>
void AddRings(Builder& b, Vector3 radii, const std::vector<float>& phis, int slices, Offset ringOffset) {
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  for (size_t i = 0; i < phis.size(); ++i) {
    const float phi = phis[i];
    for (int s = 0; s <= slices; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
      const Vector3 unit{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      const Vector3 p = Vector3::Scale(unit, radii) + Vector3(0, ringOffset(i), 0);
      // An ellipsoid's normal is the unit direction divided by the radii, not multiplied; Vertex
      // brings it to length 1.
      const Vector3 normal{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
      b.Vertex(p, normal, {static_cast<float>(s) / static_cast<float>(slices), 1.0f - phi / kPi});
    }
  }
  b.Grid(first, static_cast<int>(phis.size()) - 1, slices);
}

void AddSphere(Builder& b, Vector3 size, int slices, int stacks) {
  std::vector<float> phis;
  for (int i = 0; i <= stacks; ++i) phis.push_back(kPi * static_cast<float>(i) / static_cast<float>(stacks));
  AddRings(b, size * 0.5f, phis, slices, [](size_t) { return 0.0f; });
}

void AddCapsule(Builder& b, Vector3 size, int slices, int stacks) {
  const float r = size.x * 0.5f;
  // Half the length of the straight side: a size of (1, 2, 1) gives r = 0.5 and straight = 0.5. A
  // height below the diameter clamps to 0, leaving a sphere of radius r.
  const float straight = std::max(size.y * 0.5f - r, 0.0f);
  std::vector<float> phis;
  for (int i = 0; i <= stacks / 2; ++i) phis.push_back(kPi * static_cast<float>(i) / static_cast<float>(stacks));
  const size_t top = phis.size();
  // The equator is pushed a second time: its upper copy moves up by `straight`, the lower one
  // down, and the grid row between them becomes the side. With 4 stacks the rings lie at 0, 45,
  // 90, 90, 135 and 180 degrees, and `top` is 3.
  for (int i = stacks / 2; i <= stacks; ++i) phis.push_back(kPi * static_cast<float>(i) / static_cast<float>(stacks));
  AddRings(b, {r, r, r}, phis, slices, [&](size_t i) { return i < top ? straight : -straight; });
}

void AddCylinder(Builder& b, Vector3 size, int slices) {
  const float r = size.x * 0.5f, h = size.y * 0.5f;
  const uint32_t side = static_cast<uint32_t>(b.v.size());
  for (float y : {h, -h})
    for (int s = 0; s <= slices; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
      const Vector3 dir{std::cos(theta), 0, std::sin(theta)};
      b.Vertex(dir * r + Vector3(0, y, 0), dir,
               {static_cast<float>(s) / static_cast<float>(slices), y > 0 ? 1.0f : 0.0f});
    }
  b.Grid(side, 1, slices);
  // The caps need vertices of their own, since the rim's normal is flat here but points outward on
  // the side. Both fans use the same order; Triangle flips the one that faces the wrong way.
  for (float sign : {1.0f, -1.0f}) {
    const Vector3 n{0, sign, 0};
    const uint32_t centre = b.Vertex({0, sign * h, 0}, n, {0.5f, 0.5f});
    const uint32_t ring = static_cast<uint32_t>(b.v.size());
    for (int s = 0; s <= slices; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
      b.Vertex({std::cos(theta) * r, sign * h, std::sin(theta) * r}, n,
               {0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) b.Triangle(centre, ring + s, ring + s + 1);
  }
}

void AddQuad(Builder& b, Vector3 size) {
  const float x = size.x * 0.5f, y = size.y * 0.5f;
  // The quad faces -z, and size.z is not read.
  const Vector3 n{0, 0, -1};
  const uint32_t a = b.Vertex({-x, -y, 0}, n, {0, 0});
  const uint32_t c = b.Vertex({x, -y, 0}, n, {1, 0});
  const uint32_t d = b.Vertex({x, y, 0}, n, {1, 1});
  const uint32_t e = b.Vertex({-x, y, 0}, n, {0, 1});
  b.Quad(a, c, d, e);
}

bool IsRound(MeshShape s) { return s == MeshShape::Sphere || s == MeshShape::Capsule || s == MeshShape::Cylinder; }

}  // namespace

bool LowDetailMesh::HasRoundParts(const std::vector<MeshPart>& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const MeshPart& p) { return IsRound(p.shape); });
}

LowDetailMesh LowDetailMesh::Build(const std::vector<MeshPart>& parts, int slices) {
  slices = std::max(slices, 4);
  // 8 slices give 4 stacks; 10 give 5 + 1 = 6.
  const int stacks = std::max(2, slices / 2 + (slices / 2) % 2);  // even, so a capsule splits at its equator
  LowDetailMesh out;
  for (const MeshPart& part : parts) {
    Builder b;
    switch (part.shape) {
      case MeshShape::None: break;
      case MeshShape::Box: AddBox(b, part.size); break;
      case MeshShape::Sphere: AddSphere(b, part.size, slices, stacks); break;
      case MeshShape::Capsule: AddCapsule(b, part.size, slices, stacks); break;
      case MeshShape::Cylinder: AddCylinder(b, part.size, slices); break;
      case MeshShape::Quad: AddQuad(b, part.size); break;
    }
    // Taken before the part's vertices are appended, because the indices in b start at 0.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    for (size_t i = 0; i < b.v.size(); ++i) {
      out.vertices.push_back(part.position + part.rotation * b.v[i]);
      out.normals.push_back(part.rotation * b.n[i]);
      out.uv.push_back(part.TextureCoord(b.uv[i]));
    }
    // A negative submesh counts as 0. Skipped numbers get empty lists, so a submesh index means
    // the same here as in the parts.
    const size_t sub = static_cast<size_t>(std::max(part.submesh, 0));
    if (out.submeshes.size() <= sub) out.submeshes.resize(sub + 1);
    for (uint32_t index : b.tri) out.submeshes[sub].push_back(base + index);
  }
  return out;
}

int LowDetailMesh::SlicesFor(float pixelRadius) { return pixelRadius <= kSmallRadius ? kSmallSlices : 0; }

size_t LowDetailMesh::triangleCount() const {
  size_t n = 0;
  for (const auto& s : submeshes) n += s.size() / 3;
  return n;
}

}  // namespace engine
