// The in-level ad surfaces through the real level map, maps and frame loop: the first showing of a run,
// the boss, fewer than 3 and 3 or more enemies, the billboard on the nearest enemy's side, and the
// three looping paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/Time.h"
#include "game/ads/AdmixBannerController.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/LevelMap.h"
#include "game/gameflow/LevelMapFixture.h"
#include "platform/ingameads/InGameAdPlacement.h"
#include "platform/ingameads/InGameAds.h"

namespace {

using levelmap_test::LevelSceneTest;

// What shows after a level starts.
struct Shown {
  bool rocket, balloon, left, right;
  int count() const { return rocket + balloon + left + right; }
};

class AdmixBannerTest : public LevelSceneTest {
 protected:
  // Builds `level` and lets the surfaces settle (the aim a frame later, the routine's frame after that).
  AdmixBannerController& Start(int level) {
    Build(level);
    Frames(3);
    AdmixBannerController* ads = map->_admixBannerController.Get();
    EXPECT_NE(ads, nullptr) << "every map carries its surfaces";
    return *ads;
  }
  static Shown Of(const AdmixBannerController& a) {
    return {a.Rocket()->activeSelf(), a.Balloon()->activeSelf(), a.LeftAds()->activeSelf(), a.RightAds()->activeSelf()};
  }
  static float X(const engine::Ref<engine::GameObject>& o) { return o->transform()->localPosition().x; }
  static float Y(const engine::Ref<engine::GameObject>& o) { return o->transform()->localPosition().y; }
  static void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(AdmixBannerTest, TheFirstLevelOfARunShowsAllFourWhateverItsKind) {
  // A boss, two enemies, five enemies.
  for (int level : {5, 2, 19}) {
    SCOPED_TRACE(level);
    Reboot(7);
    AdmixBannerController& ads = Start(level);
    const Shown s = Of(ads);
    EXPECT_EQ(s.count(), 4);
    EXPECT_TRUE(ads.isRocketMoving());
    EXPECT_FALSE(ads.isRocket2Moving());
    EXPECT_TRUE(ads.isBalloonMoving());
    EXPECT_TRUE(AdmixBannerController::loadAllBanner);
  }
}

TEST_F(AdmixBannerTest, LaterLevelsShowByKind) {
  Start(1);  // the run's first showing
  struct Case {
    int level;
    const char* what;
  };
  for (const Case& c : {Case{5, "boss"}, Case{19, "five enemies"}, Case{4, "three enemies"}}) {
    SCOPED_TRACE(c.what);
    AdmixBannerController& ads = Start(c.level);
    const Shown s = Of(ads);
    if (c.level == 5) {
      // Only the rocket, on its first path.
      EXPECT_TRUE(s.rocket);
      EXPECT_FALSE(s.balloon || s.left || s.right);
      EXPECT_TRUE(ads.isRocketMoving());
      EXPECT_FALSE(ads.isRocket2Moving());
    } else {
      EXPECT_TRUE(s.left && s.right);
      EXPECT_FALSE(s.rocket || s.balloon);
      EXPECT_FALSE(ads.isRocketMoving() || ads.isRocket2Moving() || ads.isBalloonMoving());
    }
  }
}

// Two enemies: one of rocket (second path) and balloon, drawn at random, and the billboard on the side of
// the enemy the camera turned to. Over a few levels both draws and both sides come up.
TEST_F(AdmixBannerTest, FewerThanThreeShowOneMoverAndTheNearSideBillboard) {
  Start(1);
  std::set<bool> draws, sides;
  for (int i = 0; i < 16; ++i) {
    AdmixBannerController& ads = Start(i % 2 ? 2 : 3);
    ASSERT_EQ(map->currentEnemyNumber, 2);
    const Shown s = Of(ads);
    EXPECT_NE(s.rocket, s.balloon) << "exactly one moving surface";
    EXPECT_EQ(s.right, map->isRight);
    EXPECT_EQ(s.left, !map->isRight);
    EXPECT_EQ(ads.isRocket2Moving(), s.rocket);
    EXPECT_FALSE(ads.isRocketMoving());
    EXPECT_EQ(ads.isBalloonMoving(), s.balloon);
    draws.insert(s.rocket);
    sides.insert(map->isRight);
  }
  EXPECT_EQ(draws.size(), 2u);
  EXPECT_EQ(sides.size(), 2u);
}

TEST_F(AdmixBannerTest, ThePathsLoop) {
  AdmixBannerController& ads = Start(1);
  const float right = X(ads.Rocket());
  ASSERT_GT(right, 0);
  // The balloon climbs to 20 in 20 s and sinks to 10 in 40 s; the rocket crosses in 30 s to 10 past the
  // left mark, then starts again from the right mark.
  Seconds(20 - 3 / 60.0);
  EXPECT_NEAR(Y(ads.Balloon()), 20, 0.05f);
  Seconds(9.9);
  EXPECT_NEAR(X(ads.Rocket()), -right - 10, 0.2f);
  Seconds(0.3);
  EXPECT_NEAR(X(ads.Rocket()), right, 0.5f);
  Seconds(29.8);  // 60 s in
  EXPECT_NEAR(Y(ads.Balloon()), 10, 0.05f);

  // The second path: lower and nearer, and only as far as the left mark.
  AdmixBannerController* later = &Start(2);
  for (int i = 0; i < 16 && !later->isRocket2Moving(); ++i) later = &Start(2);
  ASSERT_TRUE(later->isRocket2Moving());
  const float start = X(later->Rocket());
  Seconds(29.9);
  EXPECT_NEAR(X(later->Rocket()), -right, 0.2f);
  Seconds(0.3);
  EXPECT_NEAR(X(later->Rocket()), start, 0.5f);
}

// Every map the level map builds carries the four surfaces, each an ad placement of its shape, and all of
// them farther from the camera (at the origin, looking down -z) than any of the map's positions, so none
// can stand in front of a figure.
TEST_F(AdmixBannerTest, EveryMapCarriesItsSurfacesBehindItsPositions) {
  std::vector<std::shared_ptr<engine::Template>> maps = map->mapList;
  maps.push_back(map->mapBoss);
  for (const auto& t : maps) {
    SCOPED_TRACE(t->path());
    engine::GameObject* m = engine::Instantiate(*t);
    auto* ads = m->GetComponentInChildren<AdmixBannerController>();
    ASSERT_NE(ads, nullptr);
    float deepest = 0;
    for (const auto& pos : m->GetComponent<LevelMap>()->enemyPos) deepest = std::min(deepest, pos->position().z);
    std::multiset<std::string> formats;
    for (const auto& surface : {ads->Rocket(), ads->Balloon(), ads->LeftAds(), ads->RightAds()}) {
      const auto faces = surface->GetComponentsInChildren<InGameAdPlacement>(true);
      ASSERT_EQ(faces.size(), 1u) << surface->name();
      formats.insert(faces[0]->format());
      EXPECT_LT(faces[0]->transform()->position().z, deepest - 1) << surface->name();
    }
    EXPECT_EQ(formats, (std::multiset<std::string>{"1x1", "2x1", "2x1", "4x1"}));
    // The billboard called right stands on the side the level map calls right (x >= 0).
    EXPECT_GT(ads->RightAds()->transform()->position().x, 0);
    EXPECT_LT(ads->LeftAds()->transform()->position().x, 0);
    engine::Object::Destroy(m);
    Frames(1);
  }
}

// A screen over the level pauses the game: the surfaces are out of view for the ad network until it goes.
TEST_F(AdmixBannerTest, AScreenOverTheLevelHidesTheSurfacesFromTheNetwork) {
  Start(1);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  EXPECT_TRUE(InGameAds::isScreenCovered());
  Seconds(3);
  EXPECT_EQ(InGameAds::impressionCount(), 0);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  EXPECT_FALSE(InGameAds::isScreenCovered());
  Seconds(3);
  EXPECT_GT(InGameAds::impressionCount(), 0) << "what the camera shows of the first showing counts";
}

}  // namespace
