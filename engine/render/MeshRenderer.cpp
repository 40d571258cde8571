/*
 * Finds the mesh source by a component lookup on each call, and registers the inherited material
 * list as "materials".
 */
#include "engine/render/MeshRenderer.h"

#include "engine/content/Registry.h"
#include "engine/render/MeshFilter.h"

namespace engine {

MeshFilter* MeshRenderer::meshFilter() const { return GetComponent<MeshFilter>(); }

namespace {
Registrar reg([] {
  RegisterComponent<MeshRenderer>("MeshRenderer").Field("materials", &MeshRenderer::sharedMaterials);
});
}  // namespace

}  // namespace engine
