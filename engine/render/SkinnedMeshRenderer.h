#pragma once
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// A mesh bent by bone transforms (balloons, figures). It names its own mesh, like a MeshFilter: a mesh
// asset or one procedural shape. The bones are kept for the window back end; the null back end only keeps
// the state.
class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> mesh;
  MeshShape shape = MeshShape::None;
  Vector3 size = Vector3::One();
  Ref<Transform> rootBone;
  std::vector<Ref<Transform>> bones;

  std::shared_ptr<Mesh> sharedMesh() const;
  void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }
};

}  // namespace engine
