/*
 * Writes JSON assets to a scratch folder, loads them through Resources and checks that the
 * authored values arrive in the render components. The main test spawns one rig with a child for
 * each group of components, then looks the children up by name and compares field by field,
 * running a few frames where behaviour matters. The other tests cover the error raised for an
 * unknown shape name and the sky setting across an engine restart. Assets must be written before
 * the template that refers to them is spawned; Write takes a path with its extension, while Load
 * and Spawn take it without.
 */
#include "engine/content/Resources.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderContentFixture.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class RenderComponentsContentTest : public render_test::RenderContentTest {};

// Every render component a template can author, with its fields, read through the real loader.
TEST_F(RenderComponentsContentTest, AuthoredFieldsReachTheComponents) {
  Write("Materials/Gun.json", R"({"type": "Material", "colors": {"_BaseColor": [0.2, 0.2, 0.2]}})");
  Write("Materials/Sky.json", R"({"type": "Material", "shader": "Skybox"})");
  // The second part goes to submesh 1, which is why the renderer below lists two materials, one
  // slot for each submesh.
  Write("Meshes/Rifle.json", R"({"type": "Mesh", "parts": [
      {"shape": "Box", "size": [0.2, 0.2, 1]},
      {"shape": "Cylinder", "size": [0.1, 0.6, 0.1], "position": [0, 0, 0.8], "rotation": [90, 0, 0], "submesh": 1}]})");
  // Values are chosen to be recognisable in the checks below. References between assets are paths
  // without an extension, and rootBone names an object inside the template.
  GameObject* rig = Spawn("Prefabs/Rig", R"({
    "name": "Rig",
    "components": [
      {"type": "Light", "lightType": "Point", "range": 12, "spotAngle": 40, "color": [1, 0.9, 0.8], "intensity": 1.5}
    ],
    "children": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.1, "farClipPlane": 500, "clearFlags": "SolidColor",
         "backgroundColor": "#102030", "depth": 1}]},
      {"name": "Gun", "components": [
        {"type": "MeshFilter", "mesh": "Meshes/Rifle"},
        {"type": "MeshRenderer", "materials": ["Materials/Gun", "Materials/Gun"]},
        {"type": "Animator", "defaultState": "GunRun1", "speed": 1.5, "states": [
          {"name": "GunRun1", "length": 0.8},
          {"name": "GunFire", "length": 0.2, "loop": false, "next": "GunRun1"}]}]},
      {"name": "Balloon", "components": [
        {"type": "SkinnedMeshRenderer", "shape": "Sphere", "size": [1, 1.2, 1], "materials": ["Materials/Gun"],
         "rootBone": {"ref": "Balloon"}}]},
      {"name": "Flash", "components": [
        {"type": "ParticleSystem", "duration": 0.3, "loop": false, "playOnAwake": false, "startLifetime": 0.4,
         "startSpeed": 2, "startSize": 0.5, "startColor": [1, 0.8, 0], "gravityModifier": 0.5, "rateOverTime": 0,
         "burstCount": 12, "maxParticles": 50, "shapeAngle": 180, "simulationSpeed": 2}]},
      {"name": "Tracer", "components": [
        {"type": "TrailRenderer", "time": 0.3, "startWidth": 0.2, "endWidth": 0, "minVertexDistance": 0.05,
         "emitting": true, "colorGradient": {"keys": [{"time": 0, "color": [1, 1, 0]}, {"time": 1, "color": [1, 0, 0, 0]}]}}]}
    ]})");
  ASSERT_TRUE(rig);

  auto* cam = rig->transform()->Find("Main Camera")->gameObject()->GetComponent<Camera>();
  ASSERT_TRUE(cam);
  // The main camera is found through the object's MainCamera tag.
  EXPECT_EQ(Camera::Main(), cam);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.1f);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 500);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  // The last two hex digits are blue: 0x30 is 48, and 48 / 255 is about 0.188.
  EXPECT_NEAR(cam->backgroundColor.b, 0x30 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(cam->depth, 1);

  GameObject* gun = rig->transform()->Find("Gun")->gameObject();
  auto mesh = gun->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_TRUE(mesh);
  // Pointer equality shows that the filter holds the shared loaded asset and not a copy.
  EXPECT_EQ(mesh, Resources::Load<Mesh>("Meshes/Rifle"));
  EXPECT_EQ(mesh->subMeshCount(), 2);
  // The cylinder is 0.6 long and centred at z = 0.8, so its far end is at 0.8 + 0.3 = 1.1, beyond
  // the box's end at 0.5.
  EXPECT_NEAR(mesh->boundsMax().z, 1.1f, 1e-4f);  // the barrel, turned to lie along z
  auto* renderer = gun->GetComponent<MeshRenderer>();
  ASSERT_EQ(renderer->sharedMaterials.size(), 2u);
  EXPECT_EQ(renderer->meshFilter(), gun->GetComponent<MeshFilter>());
  EXPECT_TRUE(renderer->isVisible());
  // Each slot gets its own copy, even when two slots share one asset.
  const auto& own = renderer->materials();
  // Comparing with both the other slot and the asset matters: a change made through one slot's
  // material must not show up in either of them.
  EXPECT_NE(own[0], own[1]);
  EXPECT_NE(own[0], Resources::Load<Material>("Materials/Gun"));
  renderer->SetEnabled(false);
  EXPECT_FALSE(renderer->isVisible());

  auto* animator = gun->GetComponent<Animator>();
  EXPECT_EQ(animator->currentStateName(), "GunRun1");
  EXPECT_FLOAT_EQ(animator->speed, 1.5f);
  ASSERT_EQ(animator->states.size(), 2u);
  EXPECT_FALSE(animator->states[1].loop);
  EXPECT_EQ(animator->states[1].next, "GunRun1");

  auto* light = rig->GetComponent<Light>();
  EXPECT_EQ(light->type, LightType::Point);
  EXPECT_FLOAT_EQ(light->range, 12);
  EXPECT_FLOAT_EQ(light->spotAngle, 40);
  EXPECT_FLOAT_EQ(light->intensity, 1.5f);
  // The template gives three colour components; the missing alpha is read as 1.
  EXPECT_EQ(light->color, Color(1, 0.9f, 0.8f, 1));

  GameObject* balloon = rig->transform()->Find("Balloon")->gameObject();
  auto* skinned = balloon->GetComponent<SkinnedMeshRenderer>();
  // No mesh asset is named here, so shape and size select the procedural mesh. These are shared
  // per shape and size, so comparing pointers is enough.
  EXPECT_EQ(skinned->sharedMesh(), Mesh::Procedural(MeshShape::Sphere, {1, 1.2f, 1}));
  // The reference by name resolves to the transform of the object that carries the component.
  EXPECT_EQ(skinned->rootBone.Get(), balloon->transform());
  EXPECT_EQ(skinned->material()->color(), Color(0.2f, 0.2f, 0.2f, 1));

  auto* flash = rig->transform()->Find("Flash")->gameObject()->GetComponent<ParticleSystem>();
  EXPECT_FALSE(flash->isPlaying());  // not played on awake
  EXPECT_FLOAT_EQ(flash->duration, 0.3f);
  EXPECT_FALSE(flash->loop);
  EXPECT_FLOAT_EQ(flash->startLifetime, 0.4f);
  EXPECT_FLOAT_EQ(flash->startSpeed, 2);
  EXPECT_FLOAT_EQ(flash->startSize, 0.5f);
  EXPECT_EQ(flash->startColor, Color(1, 0.8f, 0, 1));
  EXPECT_FLOAT_EQ(flash->gravityModifier, 0.5f);
  EXPECT_EQ(flash->burstCount, 12);
  EXPECT_EQ(flash->maxParticles, 50);
  EXPECT_FLOAT_EQ(flash->shapeAngle, 180);
  EXPECT_FLOAT_EQ(flash->simulationSpeed, 2);
  flash->Play();
  Frames(1);
  // The rate is 0, so only the burst of 12 can appear, well under the cap of 50.
  EXPECT_EQ(flash->particleCount(), 12);
  Frames(15);  // 0.25 s at double speed: past its 0.4 s lifetime
  // Playing ends only when emission is over and the last particle is dead. 16 frames at double
  // speed are about 0.53 s, past both the 0.3 s duration and the 0.4 s lifetime.
  EXPECT_FALSE(flash->isPlaying());

  auto* tracer = rig->transform()->Find("Tracer")->gameObject()->GetComponent<TrailRenderer>();
  EXPECT_FLOAT_EQ(tracer->time, 0.3f);
  EXPECT_FLOAT_EQ(tracer->startWidth, 0.2f);
  EXPECT_FLOAT_EQ(tracer->endWidth, 0);
  EXPECT_FLOAT_EQ(tracer->minVertexDistance, 0.05f);
  // Start and end colours come from the gradient's keys at time 0 and 1; the second key spells out
  // alpha 0, so the trail fades away.
  EXPECT_EQ(tracer->startColor(), Color(1, 1, 0, 1));
  EXPECT_EQ(tracer->endColor(), Color(1, 0, 0, 0));

  // The sky is the scene's setting, set by code from a loaded material.
  RenderSettings::SetSkybox(Resources::Load<Material>("Materials/Sky"));
  EXPECT_EQ(RenderSettings::skybox()->shader, "Skybox");
}

TEST_F(RenderComponentsContentTest, BadRenderFieldsAreContentErrors) {
  Write("Prefabs/BadShape.json",
        R"({"type": "Template", "root": {"name": "X", "components": [{"type": "MeshFilter", "shape": "Pyramid"}]}})");
  // Loading and instantiating share one try block, so the error may come from either step. Getting
  // past both without one is the failure.
  try {
    auto t = Resources::Load<Template>("Prefabs/BadShape");
    if (t) Instantiate(*t);
    ADD_FAILURE() << "loaded";
  } catch (const ContentError& e) {
    // The pointer leads from the top of the file to the bad field: the root object, its first
    // component (index 0), then shape.
    EXPECT_EQ(e.pointer(), "/root/components/0/shape") << e.what();
    // The error must also list the accepted names, so that an author can correct the content from
    // the message alone.
    EXPECT_NE(e.expected().find("Box, Sphere, Capsule, Cylinder, Quad"), std::string::npos) << e.what();
  }
}

TEST_F(RenderComponentsContentTest, EveryRunStartsWithoutASky) {
  // A sky is set first so that the restart has something to forget; otherwise the null check would
  // pass even if the setting outlived the engine.
  RenderSettings::SetSkybox(std::make_shared<Material>("Skybox"));
  Engine::Shutdown();
  Engine::Init({});
  EXPECT_EQ(RenderSettings::skybox(), nullptr);
  SceneManager::CreateScene("Again");
}

}  // namespace
