/*
 * Checks that the guns shown on the reward panel's stage stand on the pedestal and fit the free
 * part of the screen at many window sizes. The fixture instantiates the panel's template and finds
 * its camera and stand. Each test sets a size, shows a gun, projects the corners of its bounds and
 * the stand's rim through the stage camera and compares them with a band measured from the UI. The
 * band depends on the current layout, so it is measured again after each change of size.
 */
#include "game/weapons/GunShowcase.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Screen.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/combat/GunData.h"
#include "game/weapons/RewardSceneManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Portrait and landscape windows: phones, tablets and desktop sizes.
struct Size {
  int width, height;
};
// Width over height runs from 0.45 (1080 x 2400) to about 2.37 (2560 x 1080), so both the width
// and the height of the band get to be the tight side.
constexpr Size kSizes[] = {{720, 1280}, {1080, 1920}, {1080, 2400}, {768, 1024}, {800, 1280},
                           {1280, 720}, {1920, 1080}, {1024, 768},  {2560, 1080}};

// The reward panel's stage and UI, as the main scene holds them.
class GunShowcaseTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto t = Resources::Load<Template>("Scene/RewardPanel");
    ASSERT_TRUE(t);
    panel = Instantiate(*t)->GetComponent<RewardSceneManager>();
    ASSERT_TRUE(panel);
    camera = panel->World->transform()->Find("StageCamera")->GetComponent<Camera>();
    stand = panel->World->transform()->Find("Pedestal");
    ASSERT_TRUE(camera && stand);
    catalogue = Resources::Load<GunData>("Guns/GunData");
    ASSERT_TRUE(catalogue && !catalogue->guns.empty());
    // Gives the panel's components a frame to start before a test uses them.
    Frames(1);
  }

  // Where the stage must fit: the screen, below the titles and above the use button.
  struct Band {
    // Screen pixels with y growing upwards, so bottom is below top and a Rect's y is its lower
    // edge.
    float left, right, bottom, top;
  };
  // The subtitle's lower edge is the ceiling in both displays. Just the try offer has the use
  // button, whose upper edge is then the floor; otherwise the floor is the screen's edge at 0.
  Band FreeBand(bool tryOffer) const {
    Band band{0, static_cast<float>(Screen::width()), 0, static_cast<float>(Screen::height())};
    Transform* ui = panel->UI->transform();
    const Rect subtitle =
        RectTransformUtility::ScreenRect(ui->Find(tryOffer ? "TryGunPanel/Subtitle" : "NewGunUI/Subtitle"));
    band.top = subtitle.y;
    if (tryOffer) {
      const Rect use = RectTransformUtility::ScreenRect(panel->UseGunButton->transform());
      band.bottom = use.y + use.height;
    }
    return band;
  }

  // Checks every corner of the gun's mesh bounds and the stand's rim against the band, and answers
  // the screen box of all of them.
  Rect CheckInBand(Transform* gun, const Band& band, const std::string& what) const {
    std::vector<Vector3> points;
    const auto mesh = gun->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
    // The three bits of i choose the low or high bound on x, y and z: i = 5, binary 101, takes
    // hi.x, lo.y and hi.z.
    for (int i = 0; i < 8; ++i) {
      const Vector3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
      points.push_back(gun->TransformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
    }
    // Four points on the top rim and four on the bottom one, as fractions of the stand's size:
    // with a size of (2, 0.4, 2) the point (0.5, 0.5, 0) becomes (1, 0.2, 0) in the stand's own
    // space.
    for (const Vector3 rim :
         {Vector3{0.5f, 0.5f, 0}, Vector3{-0.5f, 0.5f, 0}, Vector3{0, 0.5f, 0.5f}, Vector3{0, 0.5f, -0.5f},
          Vector3{0.5f, -0.5f, 0}, Vector3{-0.5f, -0.5f, 0}, Vector3{0, -0.5f, 0.5f}, Vector3{0, -0.5f, -0.5f}})
      points.push_back(stand->TransformPoint(Vector3::Scale(rim, stand->GetComponent<MeshFilter>()->size)));
    // The box starts inside out, so the first point sets all four sides.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Vector3& p : points) {
      const Vector3 s = camera->WorldToScreenPoint(p);
      // A point behind the camera could still project to a position within the band, so its depth
      // is checked as well.
      EXPECT_GT(s.z, camera->nearClipPlane) << what;
      EXPECT_TRUE(s.x >= band.left && s.x <= band.right && s.y >= band.bottom && s.y <= band.top)
          << what << ": a point at " << s.x << "," << s.y << " is outside " << band.left << ".." << band.right << " x "
          << band.bottom << ".." << band.top;
      x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // The gun rests on the stand: its lowest point on the stand's top, over the stand.
  void CheckOnStand(Transform* gun, const std::string& what) const {
    const Vector3 size = stand->GetComponent<MeshFilter>()->size;
    // The stand's origin is at its middle, so its top lies half its height above.
    const Vector3 top = stand->TransformPoint({0, size.y / 2, 0});
    const auto mesh = gun->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
    float lowest = 1e9f;
    Vector3 sum;
    for (int i = 0; i < 8; ++i) {
      const Vector3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
      const Vector3 p = gun->TransformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
      lowest = std::min(lowest, p.y);
      sum += p;
    }
    EXPECT_NEAR(lowest, top.y, 1e-3f) << what << ": the gun's lowest point and the stand's top";
    // The mean of the eight corners is the centre of the bounds. It may be off the stand's axis by
    // less than a quarter of the stand's width, which is half its radius.
    const Vector3 middle = sum / 8.0f;
    EXPECT_LT(std::hypot(middle.x - top.x, middle.z - top.z), size.x / 4) << what << ": the gun stands over the stand";
  }

  RewardSceneManager* panel = nullptr;
  Camera* camera = nullptr;
  Transform* stand = nullptr;
  std::shared_ptr<GunData> catalogue;
};

TEST_F(GunShowcaseTest, TheTurningGunStandsOnTheStandAndStaysInViewAtEverySize) {
  for (const Size size : kSizes) {
    ASSERT_TRUE(Screen::SetResolution(size.width, size.height));
    for (const Gun& gun : catalogue->guns) {
      const std::string what = fmt::format("{} at {} x {}", ToString(gun.gunName), size.width, size.height);
      panel->AnimTryGun(EventParam(gun));
      Transform* model = panel->gunMesh->transform();
      // Framed as it is shown, before any frame is drawn.
      CheckOnStand(model, what + ", shown");
      Frames(1);
      // Without the pause the panel's own spin would change the angle that the loop below sets.
      panel->_gunSpin.Pause();
      const Band band = FreeBand(true);
      const Vector3 eye = camera->transform()->position();
      // Collects the box around the stage over the whole turn. Just x and y of this rect are used;
      // the far sides are kept in the two floats below.
      Rect seen{1e9f, 1e9f, 0, 0};
      float right = -1e9f, top = -1e9f;
      for (int step = 0; step < 12; ++step) {  // the whole turn, 30 degrees at a time
        panel->gunParent->SetLocalEulerAngles({0, 30.0f * static_cast<float>(step), 0});
        Frames(1);
        CheckOnStand(model, what);
        const Rect r = CheckInBand(model, band, fmt::format("{}, turned {}", what, 30 * step));
        seen.x = std::min(seen.x, r.x), seen.y = std::min(seen.y, r.y);
        right = std::max(right, r.x + r.width), top = std::max(top, r.y + r.height);
      }
      // One camera position has to suit all twelve angles: refitting at each angle would pass the
      // band checks but make the view move.
      EXPECT_EQ(camera->transform()->position(), eye) << what << ": the camera holds still through the turn";
      // Framed closely: the stage fills the band's width or its height.
      const float fill =
          std::max((right - seen.x) / (band.right - band.left), (top - seen.y) / (band.top - band.bottom));
      // One side limits the framing, so the larger of the two ratios counts. In a band 700 wide, a
      // stage 490 wide gives 0.7 and passes even if it is low.
      EXPECT_GT(fill, 0.65f) << what;
      panel->CloseRewardOverlay();
    }
  }
}

TEST_F(GunShowcaseTest, TheNewGunDisplayStandsEachRewardGunOnTheStandInView) {
  for (const Size size : kSizes) {
    ASSERT_TRUE(Screen::SetResolution(size.width, size.height));
    for (const auto& showcased : panel->reward_list) {
      const std::string what = fmt::format("{} at {} x {}", showcased->name(), size.width, size.height);
      panel->ShowGunReward(showcased->name());
      CheckOnStand(showcased->transform(), what);
      CheckInBand(showcased->transform(), FreeBand(false), what);
      Frames(1);
      // Checked again because the first drawn frame may still move the layout or the camera.
      CheckInBand(showcased->transform(), FreeBand(false), what + ", a frame later");
      panel->CloseRewardOverlay();
    }
  }
}

TEST_F(GunShowcaseTest, AWindowResizedDuringTheOfferIsFramedAgain) {
  panel->AnimTryGun(EventParam(catalogue->guns.back()));
  Frames(1);
  panel->_gunSpin.Pause();
  Transform* model = panel->gunMesh->transform();
  CheckInBand(model, FreeBand(true), "portrait");
  ASSERT_TRUE(Screen::SetResolution(1920, 1080));
  // One frame is all the panel gets to notice the new size and frame the stage again.
  Frames(1);
  CheckInBand(model, FreeBand(true), "after the window turned landscape");
}

}  // namespace
