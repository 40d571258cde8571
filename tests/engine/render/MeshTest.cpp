/*
 * Exercises mesh building from primitive shapes and from lists of parts, and how a filter picks
 * the mesh it hands out. The first tests take geometry from Mesh::Procedural or a Mesh built of
 * MeshPart values and compare bounds, winding and submesh split with figures worked out by hand.
 * The later ones cover texture rectangles per part and the sharing of procedural meshes, which is
 * checked by comparing pointers. No engine is started here, since plain TEST cases suffice for
 * this code.
 */
#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Every triangle of a convex solid centred at `centre` must face away from it (clockwise seen from
// outside in the engine's left-handed space: Cross(b - a, c - a) points outwards).
void ExpectOutwardWinding(const Mesh& m, Vector3 centre) {
  const auto& v = m.vertices();
  const auto& t = m.triangles();
  ASSERT_FALSE(t.empty());
  ASSERT_EQ(t.size() % 3, 0u);
  for (size_t i = 0; i < t.size(); i += 3) {
    Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
    Vector3 face = Vector3::Cross(b - a, c - a);
    // The triangle's midpoint minus the solid's centre points outwards on a convex solid, so a
    // positive dot product means the face looks away. A zero-area triangle gives a zero cross
    // product and fails too, because the comparison is strict.
    Vector3 out = (a + b + c) / 3 - centre;
    ASSERT_GT(Vector3::Dot(face, out), 0) << "triangle " << i / 3;
  }
}

TEST(MeshTest, ShapesSpanTheirSizeAndFaceOutwards) {
  struct Case {
    MeshShape shape;
    Vector3 size;
    Vector3 extent;  // expected bounds size
  };
  const Case cases[] = {
      {MeshShape::Box, {1, 2, 3}, {1, 2, 3}},
      {MeshShape::Sphere, {2, 1, 1.5f}, {2, 1, 1.5f}},
      {MeshShape::Capsule, {1, 3, 1}, {1, 3, 1}},
      {MeshShape::Capsule, {2, 1, 2}, {2, 2, 2}},  // too short for its caps: a sphere
      {MeshShape::Cylinder, {0.5f, 4, 0.5f}, {0.5f, 4, 0.5f}},
  };
  for (const Case& c : cases) {
    auto m = Mesh::Procedural(c.shape, c.size);
    ExpectNear(m->boundsMax() - m->boundsMin(), c.extent, 1e-4f);
    ExpectNear((m->boundsMax() + m->boundsMin()) * 0.5f, {0, 0, 0}, 1e-4f);
    EXPECT_EQ(m->normals().size(), m->vertices().size());
    EXPECT_EQ(m->uv().size(), m->vertices().size());
    ExpectOutwardWinding(*m, {0, 0, 0});
  }
  // A flat quad has no inside, so the outward check cannot judge it. Its two triangles give 6
  // indices, and the sign of the normal's z is tested instead.
  auto quad = Mesh::Procedural(MeshShape::Quad, {2, 1, 0});
  ASSERT_EQ(quad->triangles().size(), 6u);
  const auto& v = quad->vertices();
  const auto& t = quad->triangles();
  EXPECT_LT(Vector3::Cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]).z, 0);  // faces -z, towards the camera
}

TEST(MeshTest, ComposedMeshPlacesPartsAndSplitsSubmeshes) {
  MeshPart body;
  body.shape = MeshShape::Box;
  body.size = {1, 1, 1};
  MeshPart head;
  head.shape = MeshShape::Sphere;
  head.size = {1, 1, 1};
  head.position = {0, 1, 0};
  head.submesh = 1;
  Mesh m({body, head});
  EXPECT_EQ(m.subMeshCount(), 2);
  ExpectNear(m.boundsMin(), {-0.5f, -0.5f, -0.5f}, 1e-4f);
  ExpectNear(m.boundsMax(), {0.5f, 1.5f, 0.5f}, 1e-4f);
  // A box has 6 faces of 2 triangles each, and 6 * 2 * 3 = 36 indices; the sphere's indices must
  // not be counted in submesh 0.
  EXPECT_EQ(m.triangles(0).size(), 36u);
  head.submesh = 0;
  // The head alone is still centred on its position, so the winding is measured from (0, 1, 0) and
  // not from the origin.
  ExpectOutwardWinding(Mesh({head}), {0, 1, 0});
  // An index past the last submesh yields an empty list.
  EXPECT_TRUE(m.triangles(5).empty());

  m.parts[1].position = {0, 3, 0};
  // The bounds were already read above, so the edit to parts is announced before they are read
  // again. The sphere's top is then 3 + 0.5 = 3.5.
  m.MarkChanged();
  EXPECT_NEAR(m.boundsMax().y, 3.5f, 1e-4f);
}

// A part's texture coordinates land in its own rectangle of the texture; a zero-sized one pins the
// whole part to one texel (a palette colour), and the other parts keep theirs.
TEST(MeshTest, APartsTextureCoordinatesMoveIntoItsRectangle) {
  MeshPart plain{MeshShape::Box, {1, 1, 1}, {}, Quaternion::Identity(), 0};
  MeshPart boxed = plain;
  boxed.uvOffset = {0.5f, 0.25f};
  boxed.uvScale = {0.5f, 0.25f};
  MeshPart pinned{MeshShape::Sphere, {1, 1, 1}, {0, 2, 0}, Quaternion::Identity(), 0};
  pinned.uvOffset = {0.625f, 0.875f};
  pinned.uvScale = {0, 0};
  const Mesh m({plain, boxed, pinned});
  // Parts are laid out in list order, so this count splits the vertices: [0, box) is plain, [box,
  // 2 * box) is boxed and the rest is pinned.
  const size_t box = Mesh::Procedural(MeshShape::Box, {1, 1, 1})->uv().size();
  ASSERT_EQ(m.uv().size(), m.vertices().size());
  // The range starts inverted so that the first coordinate seen replaces both ends.
  Vector2 lo{1, 1}, hi{0, 0};
  for (size_t i = 0; i < m.uv().size(); ++i) {
    const Vector2 uv = m.uv()[i];
    if (i < box) {
      EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << i;
    } else if (i < 2 * box) {
      lo = {std::min(lo.x, uv.x), std::min(lo.y, uv.y)};
      hi = {std::max(hi.x, uv.x), std::max(hi.y, uv.y)};
    } else {
      ASSERT_EQ(uv, pinned.uvOffset) << i;
    }
  }
  // Offset plus scale times 0..1 gives x from 0.5 to 0.5 + 0.5 = 1 and y from 0.25 to 0.25 + 0.25
  // = 0.5.
  EXPECT_EQ(lo, Vector2(0.5f, 0.25f));
  EXPECT_EQ(hi, Vector2(1, 0.5f));
  EXPECT_EQ(m.uv()[0], Mesh::Procedural(MeshShape::Box, {1, 1, 1})->uv()[0]);
}

TEST(MeshTest, ProceduralMeshesAreSharedPerShapeAndSize) {
  EXPECT_EQ(Mesh::Procedural(MeshShape::Box, {1, 1, 1}), Mesh::Procedural(MeshShape::Box, {1, 1, 1}));
  EXPECT_NE(Mesh::Procedural(MeshShape::Box, {1, 1, 1}), Mesh::Procedural(MeshShape::Box, {1, 2, 1}));
  MeshFilter f;
  EXPECT_EQ(f.sharedMesh(), nullptr);
  f.shape = MeshShape::Cylinder;
  // The filter's size is left alone, so this also pins its default to (1, 1, 1).
  EXPECT_EQ(f.sharedMesh(), Mesh::Procedural(MeshShape::Cylinder, {1, 1, 1}));
  auto gun = std::make_shared<Mesh>();
  // The shape is still Cylinder at this point; an assigned mesh wins over it.
  f.SetSharedMesh(gun);
  EXPECT_EQ(f.sharedMesh(), gun);
}

}  // namespace
