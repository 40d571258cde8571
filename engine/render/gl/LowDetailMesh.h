#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

// A coarser copy of a mesh's parts for where its full detail cannot be seen: the sun's shadow map and
// figures that are small on screen. The software renderer sets up every triangle on one thread, so the
// round parts' triangles (most of a balloon level's) are what a frame waits for. Spheres, capsules and
// cylinders get `slices` around (spheres and capsules `slices / 2` rings from pole to pole); boxes and
// quads stay as they are. Same layout as Mesh: positions in the mesh's space, normals, uvs, one index
// list per submesh, faces wound clockwise seen from outside.
struct LowDetailMesh {
  static constexpr int kShadowSlices = 8;
  // Meshes up to this radius on screen, in pixels, draw their round parts this many slices around.
  static constexpr float kSmallRadius = 64;
  static constexpr int kSmallSlices = 16;

  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uv;
  std::vector<std::vector<uint32_t>> submeshes;

  // True when some part is round, that is when a low-detail copy has fewer triangles.
  static bool HasRoundParts(const std::vector<MeshPart>& parts);
  static LowDetailMesh Build(const std::vector<MeshPart>& parts, int slices);
  // The slices for a mesh whose bounding sphere is `pixelRadius` pixels on screen; 0 for full detail.
  // One step, so that the detail adds at most one batch per round mesh whatever the balloons: 16 sides
  // stray r (1 - cos(pi / 16)) inside the circle, about a pixel at 64 pixels, the width of an edge
  // drawn without multisampling.
  static int SlicesFor(float pixelRadius);
  size_t triangleCount() const;
};

}  // namespace engine
