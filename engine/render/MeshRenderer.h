#pragma once
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

// Draws the mesh of the MeshFilter on its object with its materials, one per submesh.
class MeshRenderer : public Renderer {
 public:
  MeshFilter* meshFilter() const;
};

}  // namespace engine
