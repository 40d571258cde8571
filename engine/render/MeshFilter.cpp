/*
 * Picks the geometry to draw, a set mesh winning over the procedural shape, and registers the
 * three authored fields with the content registry.
 */
#include "engine/render/MeshFilter.h"

#include "engine/content/Registry.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::sharedMesh() const {
  if (mesh) return mesh;
  return shape == MeshShape::None ? nullptr : Mesh::Procedural(shape, size);
}

namespace {
Registrar reg([] {
  RegisterComponent<MeshFilter>("MeshFilter")
      .Field("mesh", &MeshFilter::mesh)
      .Field("shape", &MeshFilter::shape)
      .Field("size", &MeshFilter::size);
});
}  // namespace

}  // namespace engine
