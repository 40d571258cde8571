#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/gl/SurfaceLook.h"

namespace engine {

class Mesh;
class Texture;

// One submesh of one renderer, as the scene walk found it.
struct MeshDraw {
  std::shared_ptr<Mesh> mesh;
  int submesh = 0;
  SurfaceLook look;
  Matrix4x4 model;
  int slices = 0;  // round parts drawn this many slices around (LowDetailMesh); 0: full detail
};

// Per-instance vertex data, laid out as the mesh shaders read it.
struct MeshInstance {
  float model[16];  // column-major world matrix
  float normal[9];  // column-major 3x3 that takes object normals to world normals
  float color[4];
  float emission[4];  // rgb emission, w the smoothness
};
static_assert(sizeof(MeshInstance) == 33 * sizeof(float));

// A run of instances drawn with one instanced call: same mesh, detail, submesh, shader, texture and
// winding.
struct MeshBatch {
  std::shared_ptr<Mesh> mesh;
  int submesh = 0;
  SurfaceShader shader = SurfaceShader::Lit;
  std::shared_ptr<Texture> texture;
  bool transparent = false;
  bool mirrored = false;  // a negative-determinant transform turns the faces inside out
  int slices = 0;         // as MeshDraw
  uint32_t firstInstance = 0;
  uint32_t instanceCount = 0;
};

// The transform of normals for a model matrix: the inverse transpose of its upper 3x3 (up to a positive
// scale, which the shader's normalisation removes), column-major.
std::array<float, 9> NormalMatrix(const Matrix4x4& model);

// Turns the frame's mesh draws into instanced batches. Opaque draws that share a mesh, submesh and
// surface (shader and texture) become one batch however their colours differ: colour, emission and
// smoothness travel per instance. Transparent draws follow the opaque ones, ordered far to near from
// the eye; neighbours that share everything merge.
class DrawBatcher {
 public:
  void Clear();
  void Add(MeshDraw draw);
  void Build(Vector3 eye);

  size_t drawCount() const { return _draws.size(); }
  const std::vector<MeshBatch>& batches() const { return _batches; }
  const std::vector<MeshInstance>& instances() const { return _instances; }

 private:
  std::vector<MeshDraw> _draws;
  std::vector<uint32_t> _order;
  std::vector<MeshBatch> _batches;
  std::vector<MeshInstance> _instances;
};

}  // namespace engine
