/*
 * Builds coarse meshes from lists of parts and checks them against the full mesh made from the
 * same parts. One table of shapes is run at both coarse slice counts, comparing submeshes,
 * triangle counts, winding and extent through the two helpers below. The other tests cover texture
 * coordinates pinned to a single texel, the swap to a shared unit shape, and the choice of slice
 * count from a size on screen.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/gl/LowDetailMesh.h"
#include "engine/render/gl/RenderScene.h"

using namespace engine;

namespace {

struct Bounds {
  Vector3 min, max;
};

// The box starts at the first vertex, not at zero, so a mesh away from the origin is not stretched
// to reach it. The list must hold at least one vertex.
Bounds BoundsOf(const std::vector<Vector3>& v) {
  Bounds b{v[0], v[0]};
  for (const Vector3& p : v) {
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
  }
  return b;
}

// Triangles whose face normal (a, b, c in this order) points against their vertex normals: the full
// builder never makes one, so neither may the coarse one.
int InsideOut(const std::vector<Vector3>& v, const std::vector<Vector3>& n, const std::vector<uint32_t>& tri) {
  int wrong = 0;
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    // The cross product of two edges gives the face direction, and the sum of the three vertex
    // normals gives the side meant to be outside. A triangle with no area has a dot product of 0
    // and is not counted.
    const Vector3 face = Vector3::Cross(v[tri[i + 1]] - v[tri[i]], v[tri[i + 2]] - v[tri[i]]);
    if (Vector3::Dot(face, n[tri[i]] + n[tri[i + 1]] + n[tri[i + 2]]) < 0) ++wrong;
  }
  return wrong;
}

TEST(LowDetailMeshTest, CoarseCopyKeepsShapeSubmeshesAndWindingWithFewerTriangles) {
  // The tilt takes the capsule off the axes, so its bounds also depend on the rotation being
  // applied to the coarse copy.
  MeshPart capsule{MeshShape::Capsule, {0.5f, 2, 0.5f}, {0, 1, 0}, Quaternion::Euler(0, 0, 30), 1};
  MeshPart box{MeshShape::Box, {1, 0.4f, 2}, {0, -1, 0}, Quaternion::Identity(), 0};
  struct Case {
    const char* what;
    std::vector<MeshPart> parts;
    bool round;
  };
  const Case cases[] = {
      {"sphere", {{MeshShape::Sphere, {1, 1.4f, 1}, {}, Quaternion::Identity(), 0}}, true},
      {"cylinder", {{MeshShape::Cylinder, {0.3f, 2, 0.3f}, {}, Quaternion::Identity(), 0}}, true},
      {"capsule and box in two submeshes", {box, capsule}, true},
      {"box only", {box}, false},
  };
  for (const Case& c : cases) {
    const Mesh full(c.parts);
    EXPECT_EQ(LowDetailMesh::HasRoundParts(c.parts), c.round) << c.what;
    for (int slices : {LowDetailMesh::kShadowSlices, LowDetailMesh::kSmallSlices}) {
      const LowDetailMesh low = LowDetailMesh::Build(c.parts, slices);
      // An assertion that stops the test, because the loop below indexes the coarse submeshes by
      // the full mesh's count.
      ASSERT_EQ(static_cast<int>(low.submeshes.size()), full.subMeshCount()) << c.what;
      size_t fullTriangles = 0;
      for (int s = 0; s < full.subMeshCount(); ++s) {
        fullTriangles += full.triangles(s).size() / 3;
        EXPECT_FALSE(low.submeshes[static_cast<size_t>(s)].empty()) << c.what << " submesh " << s;
        EXPECT_EQ(InsideOut(low.vertices, low.normals, low.submeshes[static_cast<size_t>(s)]), 0) << c.what;
      }
      // Only round parts have slices to drop, so a list of plain boxes must come out with exactly
      // as many triangles as the full mesh.
      if (c.round)
        EXPECT_LT(low.triangleCount(), fullTriangles) << c.what;
      else
        EXPECT_EQ(low.triangleCount(), fullTriangles) << c.what;
      // The same extent, to within what a polygon of `slices` sides loses off its circle.
      const Bounds b = BoundsOf(low.vertices);
      const float tolerance = 0.1f * (full.boundsMax() - full.boundsMin()).Magnitude();
      EXPECT_LE((b.min - full.boundsMin()).Magnitude(), tolerance) << c.what;
      EXPECT_LE((b.max - full.boundsMax()).Magnitude(), tolerance) << c.what;
      EXPECT_EQ(low.uv.size(), low.vertices.size());
      EXPECT_EQ(low.normals.size(), low.vertices.size());
    }
  }
}

// A part pinned to one texel of its material's texture (a palette colour) keeps it in the coarse copy,
// and is not swapped for the shared unit shape, whose coordinates span the whole texture.
TEST(LowDetailMeshTest, APartPinnedToATexelStaysOnItInEveryCopy) {
  MeshPart pinned{MeshShape::Cylinder, {0.3f, 2, 0.3f}, {}, Quaternion::Identity(), 0};
  pinned.uvOffset = {0.375f, 0.125f};
  // A scale of zero wipes out the shape's own coordinates and leaves just the offset. 0.375 and
  // 0.125 are exact in binary, so the comparison below needs no tolerance.
  pinned.uvScale = {0, 0};
  const LowDetailMesh low = LowDetailMesh::Build({pinned}, LowDetailMesh::kSmallSlices);
  ASSERT_FALSE(low.uv.empty());
  for (const Vector2& uv : low.uv) ASSERT_EQ(uv, pinned.uvOffset);

  auto mesh = std::make_shared<Mesh>(std::vector<MeshPart>{pinned});
  // A second pointer to the original mesh, since ShareUnitShape may point its argument at another
  // one. Comparing the two pointers shows whether it did.
  const auto own = mesh;
  Matrix4x4 model;
  ShareUnitShape(mesh, model);
  EXPECT_EQ(mesh, own);
  mesh->parts[0].uvScale = {1, 1};
  mesh->parts[0].uvOffset = {};
  ShareUnitShape(mesh, model);
  EXPECT_NE(mesh, own) << "a plain cylinder shares the unit one";
}

TEST(LowDetailMeshTest, SmallOnScreenPicksTheCoarseDetailOnly) {
  EXPECT_EQ(LowDetailMesh::SlicesFor(5), LowDetailMesh::kSmallSlices);
  // The limit itself still counts as small; one more gives 0, which stands for full detail.
  EXPECT_EQ(LowDetailMesh::SlicesFor(LowDetailMesh::kSmallRadius), LowDetailMesh::kSmallSlices);
  EXPECT_EQ(LowDetailMesh::SlicesFor(LowDetailMesh::kSmallRadius + 1), 0) << "full detail";
  EXPECT_EQ(LowDetailMesh::SlicesFor(500), 0);
}

}  // namespace
