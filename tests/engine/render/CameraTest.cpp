/*
 * Checks how the engine's Camera maps between screen pixels and world space, and how the current
 * main camera is chosen. Tests build cameras through the fixture class, send points through
 * ScreenToWorldPoint, and compare the result with the inverse call, with hand-worked trigonometry
 * or with the view and projection matrices. Screen size is global state that the projections read,
 * so tests either set it or rely on the 720 x 1280 default.
 */
#include <cmath>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The tolerance is absolute and applies to each component separately. With screen points that
// means pixels for x and y but world units for z.
void ExpectNear(Vector3 a, Vector3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraTest : public testing_support::EngineTest {
 protected:
  // Tag and pose are set before the Camera is added, so the component starts with both. Tests that
  // need a camera Main() must skip pass another tag.
  Camera* MakeCamera(Vector3 position, Vector3 euler, const char* tag = "MainCamera") {
    GameObject* go = GameObject::Create("Camera");
    go->SetTag(tag);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, ScreenToWorldAndBackRoundTripsForSeveralScreens) {
  struct Case {
    int w, h;
    float fov;
    Vector3 position, euler;
  };
  const Case cases[] = {
      {720, 1280, 60, {0, 1, -10}, {0, 0, 0}},
      {1080, 1920, 45, {3, 7, -2}, {10, 30, 0}},
      {1280, 720, 75, {-5, 0, 4}, {-20, 200, 15}},
      {600, 600, 30, {0, 0, 0}, {89, 0, 0}},
  };
  // The same pixels are used for every screen, so (719, 1279) lies outside the 1280 x 720 and 600
  // x 600 ones. The round trip must hold there too, which rules out clamping to the screen.
  const Vector3 points[] = {{0, 0, 100}, {360, 640, 100}, {719, 1279, 100}, {17.5f, 903.25f, 100}, {500, 20, 2.5f}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Screen::SetResolution(c.w, c.h));
    Camera* cam = MakeCamera(c.position, c.euler);
    cam->fieldOfView = c.fov;
    for (Vector3 p : points) {
      Vector3 world = cam->ScreenToWorldPoint(p);
      // The depth is the distance along the camera's forward axis.
      EXPECT_NEAR(Vector3::Dot(world - c.position, cam->transform()->forward()), p.z, 1e-3f);
      ExpectNear(cam->WorldToScreenPoint(world), p, 2e-2f);
    }
  }
}

TEST_F(CameraTest, ScreenCentreLiesOnTheForwardAxisAtThatDepth) {
  Camera* cam = MakeCamera({1, 2, 3}, {15, -40, 5});
  Vector3 centre = cam->ScreenToWorldPoint({Screen::width() / 2.0f, Screen::height() / 2.0f, 100});
  ExpectNear(centre, Vector3(1, 2, 3) + cam->transform()->forward() * 100, 1e-3f);
}

TEST_F(CameraTest, FieldOfViewAndAspectSetTheFrustum) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  for (float fov : {30.0f, 60.0f, 90.0f}) {
    cam->fieldOfView = fov;
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1920, 1080}}) {
      Screen::SetResolution(w, h);
      // The top-right corner at depth d sits tan(fov/2)*d up and that times the aspect to the right.
      Vector3 corner = cam->ScreenToWorldPoint({static_cast<float>(w), static_cast<float>(h), 10});
      // The field of view is vertical. At 90 degrees tan(45) is 1, so the corner is 10 up; on 1920
      // x 1080 it is then 10 * 1920 / 1080 = 17.78 to the right.
      const float up = std::tan(fov * 0.5f * kDeg2Rad) * 10;
      ExpectNear(corner, {up * w / h, up, 10}, 1e-3f);
      EXPECT_FLOAT_EQ(cam->aspect(), static_cast<float>(w) / h);
    }
  }
}

TEST_F(CameraTest, MatricesProjectLikeWorldToScreenPoint) {
  Screen::SetResolution(720, 1280);
  Camera* cam = MakeCamera({2, 3, -4}, {20, 35, 10});
  cam->fieldOfView = 50;
  // The right-hand matrix acts first: world to camera space, then projection.
  Matrix4x4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
  for (Vector3 screen : {Vector3(100, 200, 5), Vector3(700, 1200, 50), Vector3(360, 640, 900)}) {
    Vector3 world = cam->ScreenToWorldPoint(screen);
    Vector3 ndc = viewProj.MultiplyPoint(world);
    // Normalised coordinates run from -1 to 1 across the screen. Pixel x = 100 is -0.722, and
    // (-0.722 + 1) * 0.5 * 720 gives 100 back.
    EXPECT_NEAR((ndc.x + 1) * 0.5f * 720, screen.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * 1280, screen.y, 0.05f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
  }
  // The near plane maps to depth -1, the far plane to +1.
  Vector3 nearPt = viewProj.MultiplyPoint(cam->ScreenToWorldPoint({360, 640, cam->nearClipPlane}));
  Vector3 farPt = viewProj.MultiplyPoint(cam->ScreenToWorldPoint({360, 640, cam->farClipPlane}));
  EXPECT_NEAR(nearPt.z, -1.0f, 1e-3f);
  EXPECT_NEAR(farPt.z, 1.0f, 1e-3f);
}

TEST_F(CameraTest, ARenderRotationTurnsTheDrawnViewButNotTheProjections) {
  Camera* cam = MakeCamera({2, 3, -4}, {20, 35, 10});
  Camera* turned = MakeCamera({2, 3, -4}, {20, 35, 10}, "Untagged");
  const Quaternion shake = Quaternion::Euler(0.8f, -0.5f, 1.2f);
  // Multiplying on the right applies the shake in the camera's own axes, after its pose. The
  // reverse order would turn it about the world axes and give another view matrix.
  turned->transform()->SetRotation(cam->transform()->rotation() * shake);
  const Vector3 screen{100, 200, 50};
  const Vector3 before = cam->ScreenToWorldPoint(screen);
  cam->renderRotation = shake;
  // What a touch points at stays put...
  ExpectNear(cam->ScreenToWorldPoint(screen), before, 1e-5f);
  ExpectNear(cam->WorldToScreenPoint(before), screen, 1e-3f);
  // ...while the view is drawn as from a camera turned by the shake.
  const Matrix4x4 drawn = cam->worldToCameraMatrix(), expected = turned->worldToCameraMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(drawn.m[i], expected.m[i], 1e-5f) << i;
}

TEST_F(CameraTest, RayThroughAPixelStartsOnTheNearPlaneAndPassesThroughItsWorldPoints) {
  Camera* cam = MakeCamera({0, 5, -20}, {10, 0, 0});
  Ray ray = cam->ScreenPointToRay({123, 987, 0});
  // The near distance is measured along the forward axis, not along the ray, which is slanted for
  // a pixel off centre.
  EXPECT_NEAR(Vector3::Dot(ray.origin - cam->transform()->position(), cam->transform()->forward()), cam->nearClipPlane,
              1e-4f);
  EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
  Vector3 deep = cam->ScreenToWorldPoint({123, 987, 100});
  // This is the point of the ray nearest to deep, so it equals deep only when the ray passes
  // through it. The formula needs the unit-length direction checked above.
  Vector3 along = ray.origin + ray.direction * Vector3::Dot(deep - ray.origin, ray.direction);
  ExpectNear(along, deep, 1e-2f);
}

TEST_F(CameraTest, PointsBehindTheCameraHaveNegativeDepth) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  EXPECT_LT(cam->WorldToScreenPoint({1, 1, -5}).z, 0.0f);
  // A point in the camera's own plane does not divide by zero.
  Vector3 s = cam->WorldToScreenPoint({1, 0, 0});
  EXPECT_FALSE(std::isnan(s.x));
}

TEST_F(CameraTest, OrthographicRoundTripsAndIgnoresDepthForSize) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  cam->orthographic = true;
  cam->orthographicSize = 4;
  Vector3 top = cam->ScreenToWorldPoint({360, 1280, 1});
  Vector3 topFar = cam->ScreenToWorldPoint({360, 1280, 50});
  // orthographicSize is half the view height: the top edge is 4 above the axis at either depth,
  // and the whole view is 8 high.
  EXPECT_NEAR(top.y, 4.0f, 1e-4f);
  EXPECT_NEAR(topFar.y, 4.0f, 1e-4f);
  ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint({1, -2, 3})), {1, -2, 3}, 1e-4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  // Created first but untagged, so creation order alone would pick the wrong camera.
  Camera* untagged = MakeCamera({}, {}, "Untagged");
  Camera* first = MakeCamera({}, {});
  Camera* second = MakeCamera({}, {});
  EXPECT_EQ(Camera::Main(), first);
  EXPECT_EQ(Camera::allCameras().size(), 3u);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  // Retagging a live camera counts at once, with no need to add the component again.
  untagged->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), untagged);
  Object::Destroy(untagged->gameObject());
  Frames(1);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, ScreenSizeIsASettingThatRefusesNonsense) {
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1280);
  LogCapture log;
  EXPECT_FALSE(Screen::SetResolution(0, 100));
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_TRUE(log.ContainsPrefix("Screen size must be positive (got 0 x 100)"));
  // A size other than the default, so the 720 read after the restart can only come from the reset.
  Screen::SetResolution(1080, 1920);
  Engine::Shutdown();
  Engine::Init({});
  EXPECT_EQ(Screen::width(), 720);  // every run starts from the default
  SceneManager::CreateScene("Again");
}

}  // namespace
