#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/math/Math.h"

namespace engine {

// The procedural solids geometry is made of. Sizes are full extents in local units, centred on the
// origin: Box x/y/z; Sphere the diameters along x/y/z; Capsule and Cylinder stand along y with diameter x
// and height y (a capsule's height includes its caps); Quad spans x by y in the xy plane, facing -z
// (towards a camera that looks along +z).
enum class MeshShape { None, Box, Sphere, Capsule, Cylinder, Quad };

// One solid of a composed mesh, placed in the mesh's own space. Parts with the same submesh index are
// drawn with the same material slot of the renderer. A shape's own texture coordinates (0 to 1 over
// it) are moved into the rectangle at `uvOffset` of size `uvScale`: a scale of zero pins the whole
// part to one point of the texture, so one material with a palette texture colours every part.
struct MeshPart {
  MeshShape shape = MeshShape::Box;
  Vector3 size = Vector3::One();
  Vector3 position;
  Quaternion rotation;
  int submesh = 0;
  Vector2 uvOffset{};
  Vector2 uvScale{1, 1};

  Vector2 TextureCoord(Vector2 shapeUv) const {
    return {uvOffset.x + shapeUv.x * uvScale.x, uvOffset.y + shapeUv.y * uvScale.y};
  }
  bool KeepsShapeUv() const { return uvOffset == Vector2() && uvScale == Vector2(1, 1); }
};

// Triangle geometry built from procedural parts. Content authors a composed mesh as
//   {"type": "Mesh", "parts": [{"shape": "Box", "size": [1, 2, 1]},
//                               {"shape": "Sphere", "size": [1, 1, 1], "position": [0, 1.5, 0],
//                                "uvOffset": [0.25, 0.5], "uvScale": [0, 0]}]}
// and a renderer may also name a single shape inline (MeshFilter). The triangles are built on first use.
// Faces wind clockwise seen from outside (the engine's space is left-handed).
class Mesh : public Asset {
 public:
  Mesh() = default;
  explicit Mesh(std::vector<MeshPart> parts_) : parts(std::move(parts_)) {}

  std::vector<MeshPart> parts;

  // One shared mesh per distinct shape and size.
  static std::shared_ptr<Mesh> Procedural(MeshShape shape, Vector3 size);

  const std::vector<Vector3>& vertices() const { return Built().vertices; }
  const std::vector<Vector3>& normals() const { return Built().normals; }
  const std::vector<Vector2>& uv() const { return Built().uv; }
  // Triangles of one submesh, three vertex indices each.
  const std::vector<uint32_t>& triangles(int submesh = 0) const;
  int subMeshCount() const { return static_cast<int>(Built().submeshes.size()); }
  // Axis-aligned bounds of every vertex; both zero for an empty mesh.
  Vector3 boundsMin() const { return Built().min; }
  Vector3 boundsMax() const { return Built().max; }
  // Rebuilds the triangles after `parts` changed.
  void MarkChanged();

 private:
  struct Geometry {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<std::vector<uint32_t>> submeshes;
    Vector3 min, max;
  };
  const Geometry& Built() const;

  mutable std::mutex _mutex;
  mutable std::unique_ptr<Geometry> _geometry;
};

}  // namespace engine
