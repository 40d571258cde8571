#pragma once
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Light.h"
#include "engine/render/gl/DrawBatcher.h"

namespace engine {

class Camera;
class Mesh;
class GameObject;
class ParticleSystem;
class TrailRenderer;

// Procedural meshes of one box, sphere, cylinder or quad are the unit shape scaled (their builders are
// linear in the size, normals included once the normal matrix applies). Such a draw is turned into the
// unit mesh with its size folded into `model`, so that balloons, strings and limbs of every size share
// one batch per shape instead of one per size. Other meshes are left as they are.
void ShareUnitShape(std::shared_ptr<Mesh>& mesh, Matrix4x4& model);

// A light as the shaders take it: colour already multiplied by intensity.
struct LightSample {
  LightType type = LightType::Directional;
  Vector3 position;
  Vector3 direction = Vector3::Forward();  // the way the light travels
  Color color = Color::White();
  float range = 10;
  float spotCosine = 0;  // cosine of half the cone angle
};

// What one frame draws, collected by walking the loaded scenes once: cameras in ascending depth (ties in
// the order they were enabled), lights (directional first, then by intensity), every visible mesh and
// skinned-mesh renderer's submeshes, trails and particle systems. (The UI walks its own canvases.)
class RenderScene {
 public:
  static constexpr size_t kMaxLights = 4;

  void Gather();

  std::vector<Camera*> cameras;
  std::vector<LightSample> lights;
  std::vector<MeshDraw> meshes;
  std::vector<TrailRenderer*> trails;
  std::vector<ParticleSystem*> particleSystems;

 private:
  void Visit(GameObject* go, std::vector<std::pair<float, LightSample>>& lights);
};

}  // namespace engine
