// Our in-game ad network with the game's real campaign, through the frame loop: what a surface is
// filled with, and the viewable-impression rule (at least half on screen for a second without a break).
#include "platform/ingameads/InGameAds.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Application.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/Reachability.h"
#include "engine/render/Camera.h"
#include "engine/settings/Settings.h"
#include "platform/ingameads/InGameAdCampaign.h"
#include "platform/ingameads/InGameAdPlacement.h"
#include "support/EngineFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

constexpr float kDepth = 10;

// Places 2 x 1 boards before a main camera and slides them across the left screen edge, so a test
// can choose exactly how much of a board is visible. World positions are derived from the camera,
// not written as fixed numbers.
class InGameAdsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as it creates the engine and the scene that the camera object
    // goes into.
    EngineTest::SetUp();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();
    // The x of the screen's left edge at the surfaces' depth.
    leftEdge = camera->ScreenToWorldPoint({0, camera->pixelHeight() / 2.0f, kDepth}).x;
  }

  // A 2 x 1 board facing the camera, kDepth ahead.
  InGameAdPlacement* Board(const std::string& id = "board", const std::string& format = "2x1") {
    // Built from a template, so the placement gets its id and format from JSON fields. The board
    // starts at x 0, the middle of the screen, and stays there until Show moves it.
    Template t;
    t.SetPath("Test/Board");
    t.SetRoot(json{
        {"name", id},
        {"position", {0, 0, kDepth}},
        {"rotation", {0, 180, 0}},
        {"components", json::array({json{{"type", "MeshFilter"}, {"shape", "Quad"}, {"size", {2, 1, 1}}},
                                    json{{"type", "MeshRenderer"}, {"materials", {"Materials/Ads/Surface"}}},
                                    json{{"type", "InGameAdPlacement"}, {"placementId", id}, {"format", format}}})}});
    return Instantiate(t)->GetComponent<InGameAdPlacement>();
  }
  // Puts the board so that `share` of its width is inside the screen's left edge.
  void Show(InGameAdPlacement* p, float share) const {
    // The board is 2 wide, so its middle lies 1 from either side. A share of 1 gives leftEdge + 1,
    // with the left side on the edge; 0.5 puts the middle on the edge; 0 gives leftEdge - 1, just
    // outside.
    p->transform()->SetPosition({leftEdge - 1 + 2 * share, 0, kDepth});
  }
  static std::string Texture(InGameAdPlacement* p) {
    auto tex = p->gameObject()->GetComponent<MeshRenderer>()->material()->GetTexture("_BaseMap");
    return tex ? tex->path() : "none";
  }
  // Counts 60 frames to a second, rounded to the nearest frame: 1.1 s is 66 frames, 0.1 s is 6,
  // and 1 / 60.0 is a single frame.
  static void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  Camera* camera = nullptr;
  float leftEdge = 0;
};

TEST_F(InGameAdsTest, VisibleShareIsTheProjectedAreaOnScreen) {
  struct Case {
    const char* what;
    float dx, dy, z;  // the quad's middle: past the left edge by dx, above the middle by dy, depth z
    float share;
  };
  // Screen y grows upward, so the full pixel height is the top edge.
  const float top = camera->ScreenToWorldPoint({0, static_cast<float>(camera->pixelHeight()), kDepth}).y;
  // Each quad is 2 x 1, as the boards are. With its middle in the top left corner, half the width
  // and half the height are inside: 0.5 * 0.5 = 0.25. At dx -3 its right side is still 2 short of
  // the edge. Behind the camera the share must be 0, although the quad is centred.
  const Case cases[] = {
      {"in the middle", -leftEdge, 0, kDepth, 1},
      {"half past the left edge", 0, 0, kDepth, 0.5f},
      {"a quarter past the left edge", 0.5f, 0, kDepth, 0.75f},
      {"its corner in the top left corner", 0, top, kDepth, 0.25f},
      {"beside the screen", -3, 0, kDepth, 0},
      {"behind the camera", -leftEdge, 0, -kDepth, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float x = leftEdge + c.dx, y = c.dy;
    // The corners go round the quad in order, from the lower left.
    const std::array<Vector3, 4> corners = {Vector3{x - 1, y - 0.5f, c.z}, Vector3{x + 1, y - 0.5f, c.z},
                                            Vector3{x + 1, y + 0.5f, c.z}, Vector3{x - 1, y + 0.5f, c.z}};
    EXPECT_NEAR(InGameAds::VisibleShare(*camera, corners), c.share, 0.01f);
  }
}

// A script of views: a share of the board on screen (or hidden, or under a full-screen ad) for a time.
struct Step {
  // Covered and Background leave the board active and at its given share, so in those steps only
  // the cover or the pause can stop the count.
  enum Kind { OnScreen, Hidden, Covered, Background } kind;
  float share;
  double seconds;
};

TEST_F(InGameAdsTest, AnImpressionIsHalfOnScreenForOneSecondWithoutABreak) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int impressions;
  };
  // Time does not add up across a break: 0.6 s and 0.6 s make 1.2 s in view, yet a glance away, a
  // single hidden frame or a moment in the background starts the second again. A view counts once
  // however long it lasts, so 4 s give 1, and a second impression needs a break first.
  const Case cases[] = {
      {"0.9 s in full view", {{Step::OnScreen, 1, 0.9}}, 0},
      {"1.1 s in full view", {{Step::OnScreen, 1, 1.1}}, 1},
      {"a long view counts once", {{Step::OnScreen, 1, 4}}, 1},
      {"just over half", {{Step::OnScreen, 0.52f, 1.1}}, 1},
      {"just under half", {{Step::OnScreen, 0.48f, 4}}, 0},
      {"two short views with a glance away",
       {{Step::OnScreen, 1, 0.6}, {Step::OnScreen, 0.2f, 0.1}, {Step::OnScreen, 1, 0.6}},
       0},
      {"hidden for a frame", {{Step::OnScreen, 1, 0.6}, {Step::Hidden, 0, 1 / 60.0}, {Step::OnScreen, 1, 0.6}}, 0},
      {"a break, then a whole second",
       {{Step::OnScreen, 1, 0.6}, {Step::OnScreen, 0, 0.1}, {Step::OnScreen, 1, 1.1}},
       1},
      {"two whole views", {{Step::OnScreen, 1, 1.1}, {Step::OnScreen, 0, 0.1}, {Step::OnScreen, 1, 1.1}}, 2},
      {"under a full-screen ad", {{Step::Covered, 1, 3}}, 0},
      {"the game in the background a moment",
       {{Step::OnScreen, 1, 0.6}, {Step::Background, 1, 0.1}, {Step::OnScreen, 1, 0.6}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's text serves as the placement id, so ImpressionsOf counts each case apart from the
    // others.
    InGameAdPlacement* p = Board(c.what);
    ASSERT_TRUE(p->isFilled());
    LogCapture log;
    for (const Step& s : c.steps) {
      Show(p, s.share);
      // Position, active state, cover and pause are all set in each step, so a step also undoes
      // what the one before it did.
      p->gameObject()->SetActive(s.kind != Step::Hidden);
      InGameAds::SetScreenCovered("test", s.kind == Step::Covered);
      Application::NotifyPause(s.kind == Step::Background);
      Seconds(s.seconds);
    }
    // The cover belongs to no board, so it would carry over into the next case if it stayed on.
    InGameAds::SetScreenCovered("test", false);
    EXPECT_EQ(p->impressions(), c.impressions);
    EXPECT_EQ(InGameAds::ImpressionsOf(c.what), c.impressions);
    int logged = 0;
    for (const LogEntry& e : log.entries()) logged += e.text.starts_with("InGameAds: impression ");
    EXPECT_EQ(logged, c.impressions);
    Object::Destroy(p->gameObject());
    Frames(1);
  }
}

// The two 2x1 ads are served in turn, whichever surface asks. Here the order is left Play, right
// Boss, left Play, right Boss: the third and fourth are the refreshes after a counted view.
TEST_F(InGameAdsTest, SurfacesOfOneFormatTakeTurnsAndACountedViewRefreshesItsSurface) {
  InGameAdPlacement* left = Board("left");
  InGameAdPlacement* right = Board("right");
  EXPECT_EQ(Texture(left), "Textures/Ads/BillboardPlay");
  EXPECT_EQ(Texture(right), "Textures/Ads/BillboardBoss");
  Show(left, 1);
  Show(right, 0);
  Seconds(1.1);
  EXPECT_EQ(left->impressions(), 1);
  // The surface keeps its ad while the counted view lasts; moving it off screen ends the view and
  // lets the next ad in.
  Show(left, 0);
  Frames(1);
  EXPECT_EQ(Texture(left), "Textures/Ads/BillboardPlay") << "the third 2x1 ad served, round again";
  EXPECT_EQ(InGameAds::impressionCount(), 1);

  // A counted view that ends as the surface hides: the fresh ad comes when it shows again.
  Show(left, 0);
  Show(right, 1);
  Seconds(1.1);
  EXPECT_EQ(right->impressions(), 1);
  // Capturing starts only now, so the fill messages of the set-up cannot match the checks below.
  LogCapture log;
  right->gameObject()->SetActive(false);
  EXPECT_FALSE(log.ContainsPrefix("InGameAds: right filled with"));
  // The fill happens during activation itself: no frame runs before the log is checked.
  right->gameObject()->SetActive(true);
  EXPECT_TRUE(log.Contains("InGameAds: right filled with Textures/Ads/BillboardBoss"));
  Seconds(1.1);
  // The fresh ad earns an impression of its own after its own full second.
  EXPECT_EQ(right->impressions(), 2);
}

TEST_F(InGameAdsTest, NoFillLeavesThePlaceholderAndCountsNothing) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    bool online;
    const char* format;
  };
  const Case cases[] = {
      {"offline", {}, false, "2x1"},
      {"turned off", {{"DRUMLIN_INGAME_ADS_ENABLED", "false"}}, true, "2x1"},
      {"a format the campaign lacks", {}, true, "3x1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Settings and reachability must be in place before the board exists, because a surface asks
    // for its ad as it comes to life.
    Settings::Load({}, c.environment);
    Reachability::SetOverride(c.online);
    InGameAdPlacement* p = Board(c.what, c.format);
    EXPECT_FALSE(p->isFilled());
    EXPECT_EQ(Texture(p), "Textures/Ads/Placeholder");
    Show(p, 1);
    Seconds(2);
    EXPECT_EQ(p->impressions(), 0);
    // The next time the surface comes to life with the network back, it is filled.
    Settings::Load({}, {});
    Reachability::SetOverride(true);
    p->gameObject()->SetActive(false);
    p->gameObject()->SetActive(true);
    // The 3x1 board stays empty even now: the campaign has no ad of that format, network or not.
    EXPECT_EQ(p->isFilled(), c.format == std::string("2x1"));
    Object::Destroy(p->gameObject());
    Frames(1);
  }
  EXPECT_EQ(InGameAds::impressionCount(), 0);
}

TEST_F(InGameAdsTest, ACampaignCreativeNeedsAFormatOfWidthByHeight) {
  namespace fs = std::filesystem;
  // The name is a mutable string because mkdtemp replaces the X characters in place.
  std::string dir = (fs::temp_directory_path() / "drumlin-campaign-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const fs::path real = Resources::ContentRoot();
  fs::create_directories(fs::path(dir) / "resources" / "Ads");
  // The real textures are linked in, so the creative's texture can be found and the format is the
  // only thing wrong.
  fs::create_directory_symlink(real / "resources" / "Textures", fs::path(dir) / "resources" / "Textures");
  Resources::SetContentRoot(dir);
  // In turn: no x between the numbers, a width of zero, a missing height, a missing width, and
  // text after the height.
  for (const char* format : {"2by1", "0x1", "2x", "x1", "2x1x"}) {
    SCOPED_TRACE(format);
    std::ofstream(fs::path(dir) / "resources/Ads/C.json")
        << json{{"type", "InGameAdCampaign"},
                {"creatives", {{{"format", format}, {"texture", "Textures/Ads/Placeholder"}}}}}
               .dump();
    // Every round writes the same file name, so a result cached from an earlier load must not
    // answer for the new text.
    Resources::ClearCache();
    try {
      Resources::Load("Ads/C");
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      // The message must point at the field, which tells this refusal from a load that failed for
      // another reason.
      EXPECT_NE(std::string(e.what()).find("/creatives/0/format"), std::string::npos) << e.what();
    }
  }
  std::ofstream(fs::path(dir) / "resources/Ads/C.json")
      << json{{"type", "InGameAdCampaign"},
              {"creatives", {{{"format", "16x9"}, {"texture", "Textures/Ads/Placeholder"}}}}}
             .dump();
  Resources::ClearCache();
  // The same folder with a good format loads, which shows that the refusals above came from the
  // format and not from the set-up.
  EXPECT_TRUE(Resources::Load<InGameAdCampaign>("Ads/C"));
  // The real content root goes back in before the temporary folder is deleted.
  Resources::SetContentRoot(real);
  fs::remove_all(dir);
}

}  // namespace
