/*
 * Checks how interface rectangles are computed and how authored component fields are loaded. The
 * first tests build components in code and compare RectTransform results and the clamping of an
 * image's fill with worked values. The content tests write small JSON scenes into a scratch
 * folder, point Resources at it and load them through SceneManager. They cover both a scene whose
 * fields must arrive unchanged and scenes whose bad value must raise a ContentError naming the
 * file and the position.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class UiTest : public testing_support::EngineTest {};

// One set of RectTransform fields and the rectangle they should give inside the test's parent.
struct RectCase {
  const char* what;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expected;
};

void ExpectRect(const Rect& got, const Rect& want, const char* what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.width, want.width) << what;
  EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

TEST_F(UiTest, RectFollowsAnchorsPivotPositionAndSize) {
  // The parent's origin is not zero, so a result that forgot to add it would fail.
  const Rect parent{10, 20, 720, 1280};
  // Size is the parent's size times the anchor span, plus sizeDelta. The pivot point then sits at
  // the matching point between the anchors, moved by anchoredPosition. For the top-right case the
  // right edge is 10 + 720 - 5 = 725, and taking off the width of 40 leaves x = 685.
  const RectCase cases[] = {
      {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {320, 635, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-8, -8}, {14, 24, 712, 1272}},
      {"bottom anchor, bottom-left pivot, moved up",
       {0.5f, 0},
       {0.5f, 0},
       {0, 0},
       {0, 220},
       {560, 36},
       {370, 240, 560, 36}},
      {"top-right corner, top-right pivot", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 40}, {685, 1255, 40, 40}},
      {"horizontal stretch, fixed height", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 100}, {0, 60}, {10, 730, 720, 60}},
  };
  auto* rt = GameObject::Create("Element")->AddComponent<RectTransform>();
  // One component serves all the cases, so each pass sets all five fields and nothing carries over
  // from the case before.
  for (const RectCase& c : cases) {
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    ExpectRect(rt->ComputeRect(parent), c.expected, c.what);
  }
}

TEST_F(UiTest, CanvasRectNestsParentRectangles) {
  auto* canvas = GameObject::Create("Canvas");
  auto* root = canvas->AddComponent<RectTransform>();
  root->anchorMin = {0, 0};
  root->anchorMax = {1, 1};
  root->sizeDelta = {0, 0};
  auto* bar = GameObject::Create("Bar", canvas->transform());
  auto* barRect = bar->AddComponent<RectTransform>();
  barRect->anchorMin = barRect->anchorMax = {0.5f, 0};
  barRect->anchoredPosition = {0, 220};
  barRect->sizeDelta = {560, 36};
  auto* fill = GameObject::Create("Fill", bar->transform())->AddComponent<RectTransform>();
  fill->anchorMin = {0, 0};
  fill->anchorMax = {1, 1};
  fill->sizeDelta = {-8, -8};
  // The bar is centred on (360, 220), which gives it the rectangle 80, 202, 560, 36. The fill's
  // sizeDelta of -8 takes 4 from each side, hence 84, 206, 552, 28.
  ExpectRect(fill->CanvasRect({720, 1280}), {84, 206, 552, 28}, "fill inside the bar");
}

TEST_F(UiTest, FillAmountIsClampedToUnitRange) {
  auto* image = GameObject::Create("Image")->AddComponent<Image>();
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
  // Values set from code are clamped silently, while the same kind of value in content is an
  // error, as BadFillAmountIsReportedWhereItStands checks.
  const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.37f, 0.37f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
  for (auto [in, out] : cases) {
    image->SetFillAmount(in);
    EXPECT_FLOAT_EQ(image->fillAmount(), out) << in;
  }
}

// Scenes written to a scratch content folder, so the authored fields are read through the real loader.
class UiContentTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The test's name is part of the path, so the tests of this fixture do not share a folder.
    _root = std::filesystem::temp_directory_path() /
            ("drumlin-ui-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(_root / "scenes");
    std::filesystem::create_directories(_root / "resources");
    Resources::SetContentRoot(_root);
  }
  void TearDown() override {
    // The base teardown runs first, while the content folder still exists.
    UiTest::TearDown();
    std::filesystem::remove_all(_root);
  }
  // Takes the scene's objects as comma-separated JSON without the enclosing brackets. The stream
  // is a temporary that closes at the end of the statement, so the file is complete before a scene
  // is loaded from it.
  void WriteScene(const std::string& name, const std::string& objects) {
    std::ofstream(_root / "scenes" / (name + ".json")) << R"({"type": "Scene", "objects": [)" << objects << "]}";
  }

 private:
  std::filesystem::path _root;
};

TEST_F(UiContentTest, AuthoredFieldsAreRead) {
  WriteScene("Ui", R"({"name": "Canvas", "components": [
      {"type": "Canvas", "sortingOrder": 3},
      {"type": "RectTransform", "anchorMin": [0, 0.25], "anchorMax": [1, 0.75], "pivot": [0, 1],
       "anchoredPosition": [4, -6], "sizeDelta": [-20, 30]},
      {"type": "Image", "sprite": "Sprites/Bar", "color": "#ff800040", "fillAmount": 0.25},
      {"type": "Text", "text": "0%", "color": [0.5, 0.5, 0.5], "fontSize": 48}]})");
  SceneManager::LoadScene("Ui");
  GameObject* canvas = GameObject::Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetComponent<Canvas>()->sortingOrder, 3);
  auto* rt = canvas->GetComponent<RectTransform>();
  EXPECT_EQ(rt->anchorMin, Vector2(0, 0.25f));
  EXPECT_EQ(rt->anchorMax, Vector2(1, 0.75f));
  EXPECT_EQ(rt->pivot, Vector2(0, 1));
  EXPECT_EQ(rt->anchoredPosition, Vector2(4, -6));
  EXPECT_EQ(rt->sizeDelta, Vector2(-20, 30));
  auto* image = canvas->GetComponent<Image>();
  // The sprite is kept as its path. The scratch folder holds no such resource, and the scene must
  // load all the same.
  EXPECT_EQ(image->sprite, "Sprites/Bar");
  EXPECT_FLOAT_EQ(image->color.r, 1.0f);
  // The colour's hex digits are read in red, green, blue, alpha order: 80 is 128 and 40 is 64,
  // each divided by 255.
  EXPECT_NEAR(image->color.g, 128 / 255.0f, 1e-6);
  EXPECT_NEAR(image->color.a, 64 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
  auto* text = canvas->GetComponent<Text>();
  EXPECT_EQ(text->text, "0%");
  EXPECT_FLOAT_EQ(text->color.b, 0.5f);
  EXPECT_EQ(text->fontSize, 48);
}

TEST_F(UiContentTest, BadFillAmountIsReportedWhereItStands) {
  // These are pasted into the JSON as they stand, so the last one carries its own quotes to become
  // a string.
  const char* values[] = {"1.5", "-0.01", "\"full\""};
  int n = 0;
  for (const char* v : values) {
    const std::string name = "BadFill" + std::to_string(n++);
    WriteScene(name, std::string(R"({"name": "Bar", "components": [{"type": "Image", "fillAmount": )") + v + "}]}");
    try {
      SceneManager::LoadScene(name);
      // Reached when loading did not throw. It records a failure without leaving the loop, so the
      // remaining values are still tried.
      ADD_FAILURE() << "fillAmount " << v << " was accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.pointer(), "/objects/0/components/0/fillAmount") << v;
      EXPECT_NE(e.file().find(name + ".json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
