#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

// The geometry a MeshRenderer on the same object draws: a mesh asset ("mesh": "Meshes/GunBody"), or,
// when none is given, one procedural shape ("shape": "Sphere", "size": [1, 1.2, 1]).
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  MeshShape shape = MeshShape::None;
  Vector3 size = Vector3::One();

  // The mesh asset if set, else the shape's shared procedural mesh, else none.
  std::shared_ptr<Mesh> sharedMesh() const;
  void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }
};

}  // namespace engine
