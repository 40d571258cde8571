#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/gl/ShadowFrustum.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ShadowFrustumTest : public testing_support::EngineTest {};

TEST_F(ShadowFrustumTest, TheShadowBoxHoldsTheViewSliceAndCastersTowardsTheLight) {
  auto* go = GameObject::Create("Camera");
  go->transform()->SetLocalPosition({3, 8, -20});
  go->transform()->SetLocalEulerAngles({15, 180, 0});
  Camera* camera = go->AddComponent<Camera>();
  camera->farClipPlane = 300;

  const auto slice = ShadowSliceCorners(*camera, kShadowDistance);
  EXPECT_NEAR(camera->WorldToViewportPoint(slice[7]).z, kShadowDistance, 1e-3f)
      << "the slice stops at the shadow distance";
  EXPECT_NEAR(camera->WorldToViewportPoint(slice[0]).z, camera->nearClipPlane, 1e-4f);

  const Vector3 lights[] = {
      Quaternion::Euler(50, -30, 0) * Vector3::Forward(), {0, -1, 0}, Vector3{1, -0.2f, 0}.Normalized()};
  for (const Vector3& dir : lights) {
    const Matrix4x4 m = DirectionalShadowMatrix(slice, dir, 2048, kShadowCasterReach);
    for (const Vector3& c : slice) {
      const Vector3 p = ProjectPoint(m, c);
      EXPECT_LE(std::abs(p.x), 1.0f + 1e-3f);
      EXPECT_LE(std::abs(p.y), 1.0f + 1e-3f);
      EXPECT_LE(std::abs(p.z), 1.0f + 1e-3f);
      // A caster well up the light's path still lands in front of the map's near plane.
      EXPECT_GE(ProjectPoint(m, c - dir * (kShadowCasterReach * 0.9f)).z, -1.0f);
    }
    // Depth grows along the light's travel: a point further along is further away.
    const Vector3 mid = (slice[0] + slice[7]) * 0.5f;
    EXPECT_GT(ProjectPoint(m, mid + dir).z, ProjectPoint(m, mid).z);
    // The box is the slice's bounding sphere, so a texel is its diameter over the resolution.
    float radius = 0;
    Vector3 centre;
    for (const Vector3& c : slice) centre += c / 8.0f;
    for (const Vector3& c : slice) radius = std::max(radius, Vector3::Distance(c, centre));
    EXPECT_NEAR(ShadowTexelSize(m, 2048), 2 * radius / 2048, 2 * radius / 2048 * 0.01f);
  }
}

TEST_F(ShadowFrustumTest, SmallCameraMovesKeepTheMapOnWholeTexels) {
  auto* go = GameObject::Create("Camera");
  Camera* camera = go->AddComponent<Camera>();
  const Vector3 dir{0, -1, 0};
  const Matrix4x4 a = DirectionalShadowMatrix(ShadowSliceCorners(*camera, kShadowDistance), dir, 2048, 10);
  go->transform()->SetLocalPosition({0.37f, 0, 0.11f});
  const Matrix4x4 b = DirectionalShadowMatrix(ShadowSliceCorners(*camera, kShadowDistance), dir, 2048, 10);
  // A fixed world point moves across the map by a whole number of texels.
  const Vector3 p{1.234f, 0, 5.678f};
  const float texelsX = (ProjectPoint(b, p).x - ProjectPoint(a, p).x) * 1024.0f;
  const float texelsY = (ProjectPoint(b, p).y - ProjectPoint(a, p).y) * 1024.0f;
  EXPECT_NEAR(texelsX, std::round(texelsX), 0.02f);
  EXPECT_NEAR(texelsY, std::round(texelsY), 0.02f);
}

}  // namespace
