#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/EffectGeometry.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(RibbonTest, RunsFromTheNewestPointAndFacesTheEye) {
  // Oldest first along +x; the eye looks from -z.
  const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {4, 0, 0}};
  const Gradient gradient({1, 0, 0, 1}, {0, 0, 1, 0});
  std::vector<RibbonVertex> vertices;
  std::vector<uint32_t> indices;
  BuildRibbon(points, 1.0f, 0.2f, gradient, {1, 1, 1, 0.5f}, {2, 0, -10}, vertices, indices);
  ASSERT_EQ(vertices.size(), 8u) << "the repeated point is dropped";
  EXPECT_EQ(indices.size(), 18u);
  // Newest pair first: full width, the gradient's start times the tint.
  EXPECT_FLOAT_EQ(Vector3::Distance(vertices[0].position, vertices[1].position), 1.0f);
  EXPECT_EQ(vertices[0].color, Color(1, 0, 0, 0.5f));
  EXPECT_FLOAT_EQ(vertices[0].uv.x, 0);
  // Oldest pair last: end width, the gradient's end.
  EXPECT_NEAR(Vector3::Distance(vertices[6].position, vertices[7].position), 0.2f, 1e-5f);
  EXPECT_EQ(vertices[7].color, Color(0, 0, 1, 0));
  EXPECT_FLOAT_EQ(vertices[7].uv.x, 1);
  // Halfway along the length (x = 2 of 0..4) is halfway through the gradient and the widths.
  EXPECT_NEAR(vertices[2].color.r, 0.5f, 1e-5f);
  EXPECT_NEAR(vertices[2].uv.x, 0.5f, 1e-5f);
  EXPECT_NEAR(Vector3::Distance(vertices[2].position, vertices[3].position), 0.6f, 1e-5f);
  // Facing the eye down -z, the ribbon spreads along y, not z.
  for (const RibbonVertex& v : vertices) EXPECT_NEAR(v.position.z, 0, 1e-5f);
  for (uint32_t i : indices) EXPECT_LT(i, vertices.size());

  const size_t before = vertices.size();
  BuildRibbon({{1, 1, 1}, {1, 1, 1}}, 1, 1, gradient, Color::White(), {}, vertices, indices);
  EXPECT_EQ(vertices.size(), before) << "one distinct point is no ribbon";
  // A second ribbon appends and indexes its own vertices.
  BuildRibbon({{0, 0, 0}, {0, 1, 0}}, 1, 1, gradient, Color::White(), {0, 0, -5}, vertices, indices);
  EXPECT_EQ(vertices.size(), before + 4);
  EXPECT_EQ(indices.back(), before + 2);
}

class ParticleQuadTest : public testing_support::EngineTest {};

TEST_F(ParticleQuadTest, LiveParticlesSortFarToNearAndFadeAtTheEndOfLife) {
  auto* go = GameObject::Create("Sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->rateOverTime = 0;
  ps->startLifetime = 1.0f;
  ps->startSpeed = 3.0f;
  ps->shapeAngle = 180;
  ps->startSize = 0.5f;
  ps->startColor = {1, 0.5f, 0, 0.8f};
  ps->Emit(20);
  ASSERT_EQ(ps->particleCount(), 20);

  std::vector<ParticleQuad> quads;
  const Vector3 eye{0, 0, -10};
  CollectParticles({ps}, eye, quads);
  ASSERT_EQ(quads.size(), 20u);
  for (size_t i = 1; i < quads.size(); ++i)
    EXPECT_GE((quads[i - 1].position - eye).SqrMagnitude(), (quads[i].position - eye).SqrMagnitude());
  EXPECT_FLOAT_EQ(quads[0].color.a, 0.8f) << "young particles are not faded";
  EXPECT_FLOAT_EQ(quads[0].size, 0.5f);

  ps->Simulate(0.85f);  // 0.15 s of life left: half of the fading stretch
  CollectParticles({ps}, eye, quads);
  ASSERT_EQ(quads.size(), 20u);
  EXPECT_NEAR(quads[0].color.a, 0.8f * 0.15f / kParticleFadeFraction, 1e-3f);
  EXPECT_FLOAT_EQ(quads[0].color.g, 0.5f);
}

}  // namespace
