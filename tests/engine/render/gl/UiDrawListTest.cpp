/*
 * Turns UI trees into lists of coloured, textured triangles and checks the result vertex by
 * vertex. The geometry tests cover the pure steps: mapping to device coordinates, partial fill and
 * clipping. The list tests build canvases, images and texts in a fresh scene, call Build, and read
 * back the vertices and the runs that group them. They rely on six vertices per quad in a fixed
 * corner order, which the index arithmetic below uses.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Texture.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/UiDrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(UiGeometryTest, RectanglesMapToDeviceCoordinatesAndFillFromTheLeft) {
  const Vector2 canvas{720, 1280};
  // Each axis maps as 2 * position / size - 1, without clamping: x = -72 on a width of 720 gives
  // -1.2, and y = 128 on a height of 1280 gives -0.8.
  EXPECT_EQ(UiRectToNdc({0, 0, 720, 1280}, canvas), (NdcRect{-1, -1, 1, 1}));
  EXPECT_EQ(UiRectToNdc({360, 640, 360, 640}, canvas), (NdcRect{0, 0, 1, 1}));
  EXPECT_EQ(UiRectToNdc({-72, 0, 72, 128}, canvas), (NdcRect{-1.2f, -1, -1, -0.8f})) << "off-screen stays off-screen";

  // The rectangle and its right-hand texture coordinate shrink by the same fraction, so the
  // picture is cut off and not squeezed: a quarter of 200 is 50. Fractions outside 0 to 1 are
  // clamped.
  const FilledRect quarter = HorizontalFill({100, 50, 200, 20}, 0.25f);
  EXPECT_EQ(quarter.rect, (Rect{100, 50, 50, 20}));
  EXPECT_FLOAT_EQ(quarter.u1, 0.25f);
  EXPECT_FLOAT_EQ(HorizontalFill({0, 0, 10, 10}, 3).rect.width, 10);
  EXPECT_FLOAT_EQ(HorizontalFill({0, 0, 10, 10}, -1).rect.width, 0);
}

TEST(UiGeometryTest, ClippingMovesTextureCoordinatesWithTheEdges) {
  Rect quad{0, 0, 100, 50};
  Vector2 uvMin{0, 0}, uvMax{1, 1};
  // The clip area spans x 50 to 150 and y -10 to 30, so x 50 to 100 and y 0 to 30 remain of the
  // quad. The left edge moves half way, giving u = 0.5, and the top comes down to 30 / 50 = 0.6.
  ASSERT_TRUE(ClipQuad(quad, uvMin, uvMax, {50, -10, 100, 40}));
  EXPECT_EQ(quad, (Rect{50, 0, 50, 30}));
  EXPECT_EQ(uvMin, Vector2(0.5f, 0));
  EXPECT_EQ(uvMax, Vector2(1, 0.6f));
  // Flipped coordinates (atlas glyphs run top to bottom) interpolate the same way.
  Rect glyph{0, 0, 10, 10};
  // Clipping takes away the lower half, so the lower v moves half way from 0.8 to 0.6 and becomes
  // 0.7, while the upper one stays.
  Vector2 gMin{0.2f, 0.8f}, gMax{0.4f, 0.6f};
  ASSERT_TRUE(ClipQuad(glyph, gMin, gMax, {0, 5, 10, 10}));
  EXPECT_NEAR(gMin.y, 0.7f, 1e-6f);
  EXPECT_NEAR(gMax.y, 0.6f, 1e-6f);
  Rect away{0, 0, 10, 10};
  EXPECT_FALSE(ClipQuad(away, uvMin, uvMax, {20, 20, 5, 5}));
}

class UiDrawListTest : public testing_support::EngineTest {
 protected:
  // With anchors and pivot all at the lower left, the placement is simply a rectangle measured
  // from the parent's lower left corner.
  GameObject* Element(const char* name, Transform* parent, Rect placement) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {placement.x, placement.y};
    rt->sizeDelta = {placement.width, placement.height};
    return go;
  }
  GameObject* CanvasObject(const char* name, int order) {
    auto* go = GameObject::Create(name);
    go->AddComponent<Canvas>()->sortingOrder = order;
    return go;
  }
  Image* Picture(const char* name, Transform* parent, Rect placement, Color c) {
    auto* image = Element(name, parent, placement)->AddComponent<Image>();
    image->color = c;
    return image;
  }
  // The colour of each quad in drawing order.
  static std::vector<Color> QuadColours(const UiDrawList& list) {
    std::vector<Color> out;
    // A quad is two triangles, so every sixth vertex starts a new one, and its colour stands for
    // the whole quad.
    for (size_t i = 0; i < list.vertices().size(); i += 6) {
      const UiVertex& v = list.vertices()[i];
      out.push_back({v.r, v.g, v.b, v.a});
    }
    return out;
  }
  const Vector2 kScreen{720, 1280};
};

TEST_F(UiDrawListTest, CanvasesDrawBySortingOrderAndElementsInHierarchyOrder) {
  const Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1};
  GameObject* top = CanvasObject("Top", 10);
  GameObject* bottom = CanvasObject("Bottom", -1);
  Picture("TopImage", top->transform(), {0, 0, 10, 10}, white);
  Image* panel = Picture("Panel", bottom->transform(), {0, 0, 100, 100}, red);
  Picture("PanelChild", panel->transform(), {10, 10, 20, 20}, green);
  Picture("Second", bottom->transform(), {0, 0, 5, 5}, blue);
  // This element and the next three must add no quads, for four different reasons: inactive
  // object, disabled component, zero alpha and zero fill.
  Picture("Hidden", bottom->transform(), {0, 0, 5, 5}, blue)->gameObject()->SetActive(false);
  Picture("Disabled", bottom->transform(), {0, 0, 5, 5}, blue)->SetEnabled(false);
  Picture("Invisible", bottom->transform(), {0, 0, 5, 5}, {1, 1, 1, 0});
  Picture("Empty", bottom->transform(), {0, 0, 5, 5}, blue)->SetFillAmount(0);
  // A canvas inside another is part of its tree, drawn in its place.
  GameObject* nested = CanvasObject("Nested", 99);
  // Once it has a parent canvas, its sorting order of 99 no longer counts. Its grey image is drawn
  // after the blue one and still before the white one of the canvas with order 10.
  nested->transform()->SetParent(bottom->transform());
  Picture("NestedImage", nested->transform(), {0, 0, 5, 5}, {0.5f, 0.5f, 0.5f});

  UiDrawList list;
  list.Build(kScreen, nullptr, nullptr);
  const std::vector<Color> expected = {red, green, blue, {0.5f, 0.5f, 0.5f}, white};
  EXPECT_EQ(QuadColours(list), expected);
  ASSERT_EQ(list.runs().size(), 1u) << "plain quads share one run";
  EXPECT_EQ(list.runs()[0].kind, UiQuadKind::Solid);

  // The child sits inside its parent: canvas (10, 10) to (30, 30) of 720 x 1280.
  const UiVertex& childBottomLeft = list.vertices()[6];
  const UiVertex& childTopRight = list.vertices()[8];
  EXPECT_FLOAT_EQ(childBottomLeft.x, 10 / 360.0f - 1);
  EXPECT_FLOAT_EQ(childBottomLeft.y, 10 / 640.0f - 1);
  EXPECT_FLOAT_EQ(childTopRight.x, 30 / 360.0f - 1);
  EXPECT_FLOAT_EQ(childTopRight.y, 30 / 640.0f - 1);
}

TEST_F(UiDrawListTest, SpritesFillAmountsAndTextsMakeTheirOwnRuns) {
  GameObject* canvas = CanvasObject("Canvas", 0);
  auto heart = std::make_shared<Texture>(4, 4);
  Image* bar = Picture("Bar", canvas->transform(), {0, 0, 200, 20}, {1, 1, 1});
  bar->sprite = "Sprites/Bar";
  bar->SetFillAmount(0.5f);
  Picture("Missing", canvas->transform(), {0, 0, 10, 10}, {1, 1, 1})->sprite = "Sprites/Missing";
  auto* label = Element("Label", canvas->transform(), {0, 100, 300, 60})->AddComponent<Text>();
  label->text = "Hi";
  label->fontSize = 40;

  std::vector<std::string> asked;
  // Records each request, so the test can check that sprites are looked up once each and in
  // drawing order. A null result stands for a sprite that could not be loaded.
  auto lookup = [&](const std::string& path) -> std::shared_ptr<Texture> {
    asked.push_back(path);
    return path == "Sprites/Bar" ? heart : nullptr;
  };
  UiDrawList list;
  // Without a font the label makes no quads and is only counted.
  list.Build(kScreen, nullptr, lookup);
  EXPECT_EQ(asked, (std::vector<std::string>{"Sprites/Bar", "Sprites/Missing"}));
  ASSERT_EQ(list.runs().size(), 2u);
  EXPECT_EQ(list.runs()[0].kind, UiQuadKind::Sprite);
  EXPECT_EQ(list.runs()[0].sprite, heart);
  EXPECT_EQ(list.runs()[1].kind, UiQuadKind::Solid) << "a sprite that does not load shows its colour";
  EXPECT_EQ(list.textsWithoutFont(), 1);
  // Half filled: half the width, half the texture.
  EXPECT_FLOAT_EQ(list.vertices()[1].x, 100 / 360.0f - 1);
  EXPECT_FLOAT_EQ(list.vertices()[1].u, 0.5f);

  // Everything above needs no font and has already been checked by the time the test is skipped
  // here.
  if (!std::filesystem::exists(FontAtlas::kDefaultFontFile)) GTEST_SKIP() << "no UI font installed";
  std::string error;
  auto font = FontAtlas::Load(FontAtlas::kDefaultFontFile, error);
  ASSERT_TRUE(font) << error;
  list.Build(kScreen, font.get(), lookup);
  ASSERT_EQ(list.runs().size(), 3u);
  EXPECT_EQ(list.runs()[2].kind, UiQuadKind::Glyph);
  EXPECT_EQ(list.runs()[2].vertexCount, 12u) << "two glyphs";
  EXPECT_EQ(list.textsWithoutFont(), 0);

  // Scaling the element (a pulsing label) scales its glyphs about the pivot with it.
  const std::vector<UiVertex> before = list.vertices();
  label->transform()->SetLocalScale({2, 2, 1});
  list.Build(kScreen, font.get(), lookup);
  ASSERT_EQ(list.vertices().size(), before.size());
  const size_t first = list.runs()[2].firstVertex;
  // Of the 12 vertices of two glyphs, 12 - 5 = 7 is vertex 1 of the second one, a right-hand
  // corner. The difference is therefore the width of the whole label, from the first glyph's left
  // edge to the second's right edge.
  const float widthBefore = before[first + 12 - 5].x - before[first].x;
  const float widthAfter = list.vertices()[first + 12 - 5].x - list.vertices()[first].x;
  EXPECT_NEAR(widthAfter, widthBefore * 2, 1e-4f);
}

}  // namespace
