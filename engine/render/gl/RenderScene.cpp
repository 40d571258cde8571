/*
 * Collects what a frame draws into plain lists. Gather empties them, takes cameras, trails and
 * particle systems from their own registries, and walks the scenes' object trees with Visit for
 * meshes and lights. Meshes pass through AddRenderer, which may swap a simple shape for a shared
 * unit mesh before it emits a draw per submesh. Cameras, trails and particle systems are held as
 * raw pointers, so the lists are good only while those objects live.
 */
#include "engine/render/gl/RenderScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

// A submesh without a material slot is not drawn, as authored.
void AddRenderer(Renderer& renderer, std::shared_ptr<Mesh> mesh, std::vector<MeshDraw>& out) {
  if (!mesh || !renderer.isVisible()) return;
  Matrix4x4 model = renderer.transform()->localToWorldMatrix();
  // Must come before the loop: it may replace both `mesh` and `model`, and the draws below take
  // the pair. `mesh` is a by-value copy, so the renderer's own mesh pointer is untouched.
  ShareUnitShape(mesh, model);
  const int submeshes = mesh->subMeshCount();
  for (int i = 0; i < submeshes && i < static_cast<int>(renderer.sharedMaterials.size()); ++i) {
    const auto& material = renderer.sharedMaterials[static_cast<size_t>(i)];
    if (!material || mesh->triangles(i).empty()) continue;
    out.push_back({mesh, i, SurfaceLook::Of(*material), model});
  }
}

}  // namespace

void ShareUnitShape(std::shared_ptr<Mesh>& mesh, Matrix4x4& model) {
  if (!mesh || mesh->parts.size() != 1) return;
  const MeshPart& part = mesh->parts[0];
  if (part.submesh != 0 || !(part.position == Vector3::Zero()) || !(part.rotation == Quaternion::Identity()) ||
      !part.KeepsShapeUv())
    return;
  // The sizes a shape's builder reads; a cylinder is round (its x is the diameter), a quad is flat.
  Vector3 scale = part.size;
  switch (part.shape) {
    case MeshShape::Box:
    case MeshShape::Sphere: break;
    case MeshShape::Cylinder: scale.z = scale.x; break;
    case MeshShape::Quad: scale.z = 1; break;
    default: return;  // a capsule's caps stay round, so it is no scaled unit capsule
  }
  // A flat size would make a degenerate matrix, whose normals vanish; such a mesh keeps its own.
  if (!(scale.x > 0 && scale.y > 0 && scale.z > 0)) return;
  // Indexed by the shape's numeric value, so the slots must follow MeshShape's order; the null
  // ones are shapes the switch has already sent back. Built once, on the first call that gets this
  // far.
  static const std::shared_ptr<Mesh> kUnit[] = {
      nullptr,
      Mesh::Procedural(MeshShape::Box, Vector3::One()),
      Mesh::Procedural(MeshShape::Sphere, Vector3::One()),
      nullptr,
      Mesh::Procedural(MeshShape::Cylinder, Vector3::One()),
      Mesh::Procedural(MeshShape::Quad, Vector3::One()),
  };
  const std::shared_ptr<Mesh>& unit = kUnit[static_cast<size_t>(part.shape)];
  if (mesh == unit) return;
  // Scales the first three columns, which is model * scale: the size applies in the mesh's own
  // space, before rotation and translation. With scale.x = 2, the unit's corner at x = 0.5 lands
  // where x = 1 did before.
  for (int row = 0; row < 4; ++row) {
    model.m[0 + row] *= scale.x;
    model.m[4 + row] *= scale.y;
    model.m[8 + row] *= scale.z;
  }
  mesh = unit;
}

void RenderScene::Gather() {
  cameras.clear();
  lights.clear();
  meshes.clear();
  trails.clear();
  particleSystems.clear();

  for (Camera* c : Camera::allCameras())
    if (c->isActiveAndEnabled()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  std::vector<std::pair<float, LightSample>> found;
  for (Scene* scene : SceneManager::loadedScenes())
    for (Transform* root : scene->roots()) Visit(root->gameObject(), found);
  // Directional lights come first however weak: one of 0.2 precedes a point light of 5. The order
  // decides which lights survive the kMaxLights cut below. The intensity travels beside the sample
  // because the colour already has it multiplied in.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const bool da = a.second.type == LightType::Directional, db = b.second.type == LightType::Directional;
    if (da != db) return da;
    return a.first > b.first;
  });
  for (size_t i = 0; i < found.size() && i < kMaxLights; ++i) lights.push_back(found[i].second);

  for (TrailRenderer* t : TrailRenderer::active())
    if (t->isVisible()) trails.push_back(t);
  for (ParticleSystem* p : ParticleSystem::active())
    if (p->particleCount() > 0) particleSystems.push_back(p);
}

void RenderScene::Visit(GameObject* go, std::vector<std::pair<float, LightSample>>& found) {
  // Returns before the children are reached, so an inactive object hides its whole subtree.
  if (!go->activeInHierarchy()) return;
  for (const auto& component : go->components()) {
    Component* c = component.get();
    if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      if (MeshFilter* filter = mr->meshFilter()) AddRenderer(*mr, filter->sharedMesh(), meshes);
    } else if (auto* smr = dynamic_cast<SkinnedMeshRenderer*>(c)) {
      // Meshes carry no bone weights, so a skinned mesh follows its own object.
      AddRenderer(*smr, smr->sharedMesh(), meshes);
    } else if (auto* light = dynamic_cast<Light*>(c)) {
      if (!light->enabled() || light->intensity <= 0) continue;
      LightSample s;
      s.type = light->type;
      s.position = light->transform()->position();
      s.direction = light->transform()->forward();
      s.color = {light->color.r * light->intensity, light->color.g * light->intensity,
                 light->color.b * light->intensity, 1};
      s.range = std::max(light->range, 1e-3f);
      // spotAngle is the full cone in degrees, hence the half: 60 gives cos 30 = 0.866. The clamp
      // keeps the cosine above 0.
      s.spotCosine = std::cos(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
      found.emplace_back(light->intensity, s);
    }
  }
  for (Transform* child : go->transform()->children()) Visit(child->gameObject(), found);
}

}  // namespace engine
