/*
 * Chooses the mesh to draw and registers the authored fields, including the material list
 * inherited from Renderer.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/content/Registry.h"

namespace engine {

// A set mesh hides the shape and size; the result is null only when there is no mesh and the shape
// is None.
std::shared_ptr<Mesh> SkinnedMeshRenderer::sharedMesh() const {
  if (mesh) return mesh;
  return shape == MeshShape::None ? nullptr : Mesh::Procedural(shape, size);
}

namespace {
Registrar reg([] {
  RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer")
      .Field("materials", &SkinnedMeshRenderer::sharedMaterials)
      .Field("mesh", &SkinnedMeshRenderer::mesh)
      .Field("shape", &SkinnedMeshRenderer::shape)
      .Field("size", &SkinnedMeshRenderer::size)
      .Field("rootBone", &SkinnedMeshRenderer::rootBone)
      .Field("bones", &SkinnedMeshRenderer::bones);
});
}  // namespace

}  // namespace engine
