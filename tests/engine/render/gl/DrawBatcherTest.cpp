/*
 * Checks the steps that turn scene objects into draw calls, without issuing any.
 * RenderScene::Gather collects the visible meshes, the cameras and the strongest lights;
 * SurfaceLook::Of reduces a material to the values a draw needs; DrawBatcher takes MeshDraw
 * entries through Add and, on Build, groups them into batches over one shared instance array. The
 * tests feed each step by hand and read its public results. Order is part of the contract
 * throughout: opaque before transparent, far before near, cameras by depth and directional lights
 * before others.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/DrawBatcher.h"
#include "engine/render/gl/RenderScene.h"
#include "engine/render/gl/SurfaceLook.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Rotation and scale are neutral, so two draws from this helper with the same mesh differ only in
// position and colour, neither of which may split a batch.
MeshDraw Draw(std::shared_ptr<Mesh> mesh, Vector3 at, Color color = Color::White()) {
  MeshDraw d;
  d.mesh = std::move(mesh);
  d.look.color = color;
  d.model = Matrix4x4::TRS(at, Quaternion::Identity(), Vector3::One());
  return d;
}

// The matrix is stored column by column, so the fourth column, at 12 to 14, holds the position.
Vector3 Translation(const MeshInstance& i) { return {i.model[12], i.model[13], i.model[14]}; }

// The nine values are also stored by column: n[0] to n[2] are where the x axis goes.
Vector3 ApplyNormal(const std::array<float, 9>& n, Vector3 v) {
  return {n[0] * v.x + n[3] * v.y + n[6] * v.z, n[1] * v.x + n[4] * v.y + n[7] * v.z,
          n[2] * v.x + n[5] * v.y + n[8] * v.z};
}

// Leaves out the translation in 12 to 14, because directions such as tangents must not move with
// the object.
Vector3 ApplyLinear(const Matrix4x4& m, Vector3 v) {
  return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
          m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

TEST(DrawBatcherTest, DrawsSharingMeshAndSurfaceBecomeOneBatchWithPerInstanceColours) {
  auto box = Mesh::Procedural(MeshShape::Box, {1, 1, 1});
  DrawBatcher batcher;
  const Color colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    MeshDraw d = Draw(box, {static_cast<float>(i), 0, 0}, colours[i]);
    // Colour, emission and smoothness all differ between the three draws, yet they must still
    // share a batch since they travel with the instance.
    d.look.emission = {0.1f * static_cast<float>(i), 0, 0, 0};
    d.look.smoothness = 0.25f * static_cast<float>(i);
    batcher.Add(d);
  }
  batcher.Build({0, 0, -10});
  ASSERT_EQ(batcher.batches().size(), 1u);
  EXPECT_EQ(batcher.batches()[0].instanceCount, 3u);
  ASSERT_EQ(batcher.instances().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const MeshInstance& inst = batcher.instances()[static_cast<size_t>(i)];
    EXPECT_EQ(Translation(inst), Vector3(static_cast<float>(i), 0, 0)) << "instances keep the walk's order";
    EXPECT_FLOAT_EQ(inst.color[0], colours[i].r);
    EXPECT_FLOAT_EQ(inst.color[1], colours[i].g);
    EXPECT_FLOAT_EQ(inst.emission[0], 0.1f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(inst.emission[3], 0.25f * static_cast<float>(i)) << "smoothness rides in emission.w";
  }
}

TEST(DrawBatcherTest, AnythingThatChangesTheDrawCallSplitsTheBatch) {
  auto box = Mesh::Procedural(MeshShape::Box, {1, 1, 1});
  auto sphere = Mesh::Procedural(MeshShape::Sphere, {1, 1, 1});
  auto texture = std::make_shared<Texture>(2, 2);
  struct Case {
    const char* what;
    std::function<void(MeshDraw&)> change;
  };
  // Each entry changes one property of the middle draw only, so a failure names the property that
  // no longer splits the batch.
  const Case cases[] = {
      {"another mesh", [&](MeshDraw& d) { d.mesh = sphere; }},
      {"another submesh", [](MeshDraw& d) { d.submesh = 1; }},
      {"a lower detail", [](MeshDraw& d) { d.slices = 16; }},
      {"unlit", [](MeshDraw& d) { d.look.shader = SurfaceShader::Unlit; }},
      {"a texture", [&](MeshDraw& d) { d.look.texture = texture; }},
      {"mirrored by a negative scale",
       [](MeshDraw& d) {
         d.model = Matrix4x4::TRS({}, Quaternion::Identity(), {-1, 1, 1});
       }},
      {"transparent", [](MeshDraw& d) { d.look.transparent = true; }},
  };
  for (const Case& c : cases) {
    DrawBatcher batcher;
    batcher.Add(Draw(box, {}));
    MeshDraw other = Draw(box, {1, 0, 0});
    c.change(other);
    batcher.Add(other);
    // This draw matches the first again and must join its batch although a different one was added
    // in between: two batches, not three.
    batcher.Add(Draw(box, {2, 0, 0}));
    batcher.Build({});
    ASSERT_EQ(batcher.batches().size(), 2u) << c.what;
    // The two counts add up to 3, so no draw is lost or doubled by the split.
    EXPECT_EQ(batcher.batches()[0].instanceCount + batcher.batches()[1].instanceCount, 3u) << c.what;
  }
  DrawBatcher mirrored;
  mirrored.Add(Draw(box, {}));
  MeshDraw flipped = Draw(box, {});
  // A negative scale on y mirrors just as one on x does: the product of the scales is 1 * -2 * 1 =
  // -2, and a negative product turns the triangles' winding round.
  flipped.model = Matrix4x4::TRS({}, Quaternion::Identity(), {1, -2, 1});
  mirrored.Add(flipped);
  mirrored.Build({});
  ASSERT_EQ(mirrored.batches().size(), 2u);
  // The flag keeps the two windings in separate batches even though the mesh and surface are the
  // same.
  EXPECT_NE(mirrored.batches()[0].mirrored, mirrored.batches()[1].mirrored);
}

TEST(DrawBatcherTest, TransparentDrawsFollowOpaqueOnesFarToNear) {
  auto box = Mesh::Procedural(MeshShape::Box, {1, 1, 1});
  DrawBatcher batcher;
  auto glass = [&](float z) {
    MeshDraw d = Draw(box, {0, 0, z});
    d.look.transparent = true;
    return d;
  };
  // The draws are added out of depth order and mixed with opaque ones, so the expected result can
  // only come from sorting in Build.
  batcher.Add(glass(2));
  batcher.Add(Draw(box, {0, 0, 1}));
  batcher.Add(glass(8));
  batcher.Add(glass(5));
  batcher.Add(Draw(box, {0, 0, 9}));
  batcher.Build({0, 0, 0});
  // Opaque: one batch of two. Transparent: 8, 5, 2 - all alike, so neighbours merge into one run.
  ASSERT_EQ(batcher.batches().size(), 2u);
  EXPECT_FALSE(batcher.batches()[0].transparent);
  EXPECT_EQ(batcher.batches()[0].instanceCount, 2u);
  EXPECT_TRUE(batcher.batches()[1].transparent);
  const auto& inst = batcher.instances();
  // The two opaque instances fill slots 0 and 1, so the transparent run starts at slot 2.
  EXPECT_FLOAT_EQ(Translation(inst[2]).z, 8);
  EXPECT_FLOAT_EQ(Translation(inst[3]).z, 5);
  EXPECT_FLOAT_EQ(Translation(inst[4]).z, 2);

  // Seen from the other side the order turns round.
  batcher.Build({0, 0, 20});
  EXPECT_FLOAT_EQ(Translation(batcher.instances()[2]).z, 2);
  EXPECT_FLOAT_EQ(Translation(batcher.instances()[4]).z, 8);
}

TEST(DrawBatcherTest, NormalMatrixKeepsNormalsPerpendicularAndOutward) {
  // Uneven scale with rotation, mirroring and plain enlargement are the cases where reusing the
  // model matrix, or dropping a sign, would show.
  const Matrix4x4 models[] = {
      Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(30, 45, 10), {1, 3, 0.5f}),
      Matrix4x4::TRS({}, Quaternion::Euler(0, 90, 0), {-2, 1, 1}),  // mirrored
      Matrix4x4::TRS({}, Quaternion::Identity(), {4, 4, 4}),
  };
  // A sloped face of a unit box corner: normal (1,1,0)/sqrt2, tangents along it.
  const Vector3 normal = Vector3{1, 1, 0}.Normalized();
  const Vector3 tangents[] = {{1, -1, 0}, {0, 0, 1}};
  for (const Matrix4x4& m : models) {
    // Normals need the inverse transpose. Leaving rotation aside, scale (1, 3, 0.5) takes the
    // tangent (1, -1, 0) to (1, -3, 0). Scaling the normal (1, 1, 0) the same way gives (1, 3, 0),
    // whose dot product with it is 1 - 9 = -8. Dividing by the scale gives (1, 1/3, 0), and the
    // product is 1 - 1 = 0.
    const Vector3 n = ApplyNormal(NormalMatrix(m), normal);
    for (Vector3 t : tangents) EXPECT_NEAR(Vector3::Dot(n, ApplyLinear(m, t)), 0, 1e-4f);
    // Perpendicular alone would also accept a normal pointing inwards. The mirrored model is the
    // telling one, as a matrix of cofactors without the determinant's sign would flip there.
    EXPECT_GT(Vector3::Dot(n, ApplyLinear(m, normal)), 0) << "the normal still points out of the surface";
  }
}

TEST(SurfaceLookTest, ReadsMaterialPropertiesByName) {
  Material plain;
  SurfaceLook look = SurfaceLook::Of(plain);
  EXPECT_EQ(look.color, Color::White()) << "an unset base colour draws white";
  EXPECT_EQ(look.shader, SurfaceShader::Lit);
  EXPECT_FALSE(look.transparent);

  Material m("Unlit");
  m.SetColor("_BaseColor", {1, 0, 0, 0.5f});
  m.SetColor("_EmissionColor", {0, 0.5f, 0});
  m.SetFloat("_Smoothness", 3.0f);
  auto tex = std::make_shared<Texture>(1, 1);
  m.SetTexture("_MainTex", tex);
  look = SurfaceLook::Of(m);
  EXPECT_EQ(look.shader, SurfaceShader::Unlit);
  EXPECT_EQ(look.color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(look.emission, Color(0, 0.5f, 0));
  // The 3.0 set above is clamped to 1.
  EXPECT_FLOAT_EQ(look.smoothness, 1.0f);
  EXPECT_EQ(look.texture, tex);
  EXPECT_FALSE(look.transparent) << "alpha alone does not blend an opaque surface";

  // Transparency is asked for by this property, not by the alpha of 0.5 that was already there.
  m.SetFloat("_Surface", 1);
  EXPECT_TRUE(SurfaceLook::Of(m).transparent);
  Material legacy;
  // The older property name serves as the base colour when _BaseColor is not set.
  legacy.SetColor("_Color", {0, 0, 1});
  EXPECT_EQ(SurfaceLook::Of(legacy).color, Color(0, 0, 1));
  Material particle("Particle");
  // The Particle shader blends and is unlit by itself, with no _Surface property set.
  EXPECT_TRUE(SurfaceLook::Of(particle).transparent);
  EXPECT_EQ(SurfaceLook::Of(particle).shader, SurfaceShader::Unlit);
}

// Needs a running engine, unlike the batcher tests, because Gather walks the live scene objects.
class RenderSceneTest : public testing_support::EngineTest {
 protected:
  // Builds an object with a box and the given number of material slots, each with a material of
  // its own. The position is local to the parent, and a count of 0 leaves the renderer with
  // nothing to draw with.
  MeshRenderer* Box(const char* name, Vector3 at, int materials = 1, Transform* parent = nullptr) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(at);
    auto* filter = go->AddComponent<MeshFilter>();
    filter->shape = MeshShape::Box;
    auto* r = go->AddComponent<MeshRenderer>();
    for (int i = 0; i < materials; ++i) r->sharedMaterials.push_back(std::make_shared<Material>());
    return r;
  }
};

TEST_F(RenderSceneTest, GathersWhatTheCamerasWouldDraw) {
  Box("Shown", {1, 2, 3});
  auto* hidden = Box("Parent", {}, 1);
  Box("UnderInactiveParent", {}, 1, hidden->transform());
  // Only the parent is switched off. The child's own flag stays on, so it must be left out because
  // of its parent's state.
  hidden->gameObject()->SetActive(false);
  Box("Disabled", {})->SetEnabled(false);
  Box("NoMaterial", {}, 0);
  // A two-part mesh with one material slot draws only its first submesh.
  auto* composed = Box("Composed", {}, 1);
  // The filter's shape is still Box, but the assigned mesh takes its place. Its parts use
  // submeshes 0 and 1, while the renderer has a slot for 0 only.
  composed->meshFilter()->mesh = std::make_shared<Mesh>(std::vector<MeshPart>{
      {MeshShape::Box, Vector3::One(), {}, {}, 0}, {MeshShape::Sphere, Vector3::One(), {0, 1, 0}, {}, 1}});

  // The camera with the higher depth is created first, so creation order alone would give the
  // wrong result.
  auto* near = GameObject::Create("Near")->AddComponent<Camera>();
  near->depth = 5;
  auto* far = GameObject::Create("Far")->AddComponent<Camera>();
  far->depth = -1;

  RenderScene scene;
  scene.Gather();
  // Shown and the first submesh of Composed remain; the other four objects' renderers add nothing.
  ASSERT_EQ(scene.meshes.size(), 2u);
  EXPECT_FLOAT_EQ(scene.meshes[0].model.m[12], 1);
  EXPECT_FLOAT_EQ(scene.meshes[0].model.m[14], 3);
  EXPECT_EQ(scene.meshes[1].submesh, 0);
  ASSERT_EQ(scene.cameras.size(), 2u);
  EXPECT_EQ(scene.cameras[0], far) << "cameras draw in ascending depth";
  EXPECT_EQ(scene.cameras[1], near);
}

TEST_F(RenderSceneTest, KeepsDirectionalLightsFirstThenTheBrightest) {
  auto light = [](const char* name, LightType type, float intensity) {
    auto* l = GameObject::Create(name)->AddComponent<Light>();
    l->type = type;
    l->intensity = intensity;
    l->color = {1, 0.5f, 0.25f};
    return l;
  };
  // Lights are created out of order on purpose. Off is the strongest but disabled, and Dark has no
  // intensity, so neither may take a slot. The rest rank as Sun, then 3, 2, 1 and 0.5.
  light("Dim point", LightType::Point, 0.5f);
  light("Bright point", LightType::Point, 3);
  light("Sun", LightType::Directional, 1)->transform()->SetLocalEulerAngles({90, 0, 0});
  light("Spot", LightType::Spot, 2);
  light("Off", LightType::Point, 9)->SetEnabled(false);
  light("Dark", LightType::Point, 0);
  light("Fifth", LightType::Point, 1);

  RenderScene scene;
  scene.Gather();
  ASSERT_EQ(scene.lights.size(), RenderScene::kMaxLights);
  // The sun comes first with intensity 1, ahead of the brighter point light, because its type
  // outranks intensity.
  EXPECT_EQ(scene.lights[0].type, LightType::Directional);
  EXPECT_NEAR(scene.lights[0].direction.y, -1, 1e-5f) << "pitched 90 degrees, the sun shines straight down";
  EXPECT_FLOAT_EQ(scene.lights[1].color.r, 3) << "colour carries the intensity";
  // Green is 0.5 * 3 = 1.5; the product is not clamped to 1.
  EXPECT_FLOAT_EQ(scene.lights[1].color.g, 1.5f);
  EXPECT_EQ(scene.lights[2].type, LightType::Spot);
  EXPECT_FLOAT_EQ(scene.lights[3].color.r, 1) << "the dimmest lights are the ones left out";
}

}  // namespace
