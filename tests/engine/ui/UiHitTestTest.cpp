#include "UiTestSupport.h"
#include "engine/core/Screen.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RectTransformUtility.h"

using namespace ui_test;

namespace {

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

// Panel centred on the screen, a bar anchored to its bottom edge, a stretched fill inside the bar.
struct Nest {
  GameObject* canvas;
  RectTransform *panel, *bar, *fill;
};

Nest MakeNest() {
  Nest n;
  n.canvas = MakeCanvas("Canvas");
  // The canvas's own rectangle says 100 x 100 in the middle; a root canvas covers the screen regardless.
  n.panel = GameObject::Create("Panel", n.canvas->transform())->AddComponent<RectTransform>();
  n.panel->sizeDelta = {600, 400};  // centred: (60, 440) .. (660, 840)
  n.bar = GameObject::Create("Bar", n.panel->transform())->AddComponent<RectTransform>();
  n.bar->anchorMin = n.bar->anchorMax = {0.5f, 0};
  n.bar->pivot = {0.5f, 0};
  n.bar->anchoredPosition = {0, 20};
  n.bar->sizeDelta = {500, 40};  // (110, 460) .. (610, 500)
  n.fill = GameObject::Create("Fill", n.bar->transform())->AddComponent<RectTransform>();
  n.fill->anchorMin = {0, 0};
  n.fill->anchorMax = {0.5f, 1};
  n.fill->sizeDelta = {-10, -10};  // half the bar less 10 each way, centred on that half
  return n;
}

TEST_F(UiSystemTest, ScreenRectsNestUnderTheCanvasWithTransformOffsetsAndScale) {
  Nest n = MakeNest();
  ExpectRect(RectTransformUtility::ScreenRect(n.panel), {60, 440, 600, 400}, "panel");
  ExpectRect(RectTransformUtility::ScreenRect(n.bar), {110, 460, 500, 40}, "bar");
  ExpectRect(RectTransformUtility::ScreenRect(n.fill), {115, 465, 240, 30}, "fill");
  // Without offsets or scale this is the same geometry as RectTransform's own nesting.
  ExpectRect(RectTransformUtility::ScreenRect(n.fill), n.fill->CanvasRect({720, 1280}), "same as CanvasRect");
  EXPECT_FLOAT_EQ(RectTransformUtility::LocalRect(n.fill).width, 240);

  // A tween moving the panel's transform moves everything on it; scaling the bar scales it about its pivot
  // (bottom centre), children included.
  n.panel->transform()->SetLocalPosition({0, -300, 0});
  n.bar->transform()->SetLocalScale({2, 0.5f, 1});
  ExpectRect(RectTransformUtility::ScreenRect(n.panel), {60, 140, 600, 400}, "moved panel");
  ExpectRect(RectTransformUtility::ScreenRect(n.bar), {-140, 160, 1000, 20}, "scaled bar");
  ExpectRect(RectTransformUtility::ScreenRect(n.fill), {-130, 162.5f, 480, 15}, "fill of the scaled bar");
  // An object without a RectTransform spans its parent's rectangle.
  GameObject* group = GameObject::Create("Group", n.panel->transform());
  ExpectRect(RectTransformUtility::ScreenRect(group->transform()), {60, 140, 600, 400}, "plain object");

  // The screen size is the canvas size.
  Screen::SetResolution(360, 640);
  n.panel->transform()->SetLocalPosition({0, 0, 0});
  ExpectRect(RectTransformUtility::ScreenRect(n.panel), {-120, 120, 600, 400}, "smaller screen");
}

TEST_F(UiSystemTest, ContainsScreenPointIncludesTheEdges) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto* rt = MakeRect("Box", canvas, 100, 200, 50, 20)->GetComponent<RectTransform>();
  const std::pair<Vector2, bool> cases[] = {{{100, 200}, true},    {{150, 220}, true},     {{125, 210}, true},
                                            {{99.9f, 210}, false}, {{150.1f, 210}, false}, {{125, 220.1f}, false}};
  for (auto [p, inside] : cases)
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rt, p), inside) << p.x << "," << p.y;
}

// The aiming mark put on a touch: its pivot lands on the point whatever scales it, and a mark drawn at
// zero scale stays where it is.
TEST_F(UiSystemTest, MovePivotToPutsThePivotOnTheScreenPoint) {
  Nest n = MakeNest();
  n.panel->transform()->SetLocalScale({2, 0.5f, 1});
  RectTransformUtility::MovePivotTo(n.bar, {300, 900});
  // The bar's pivot is its bottom centre.
  const Rect bar = RectTransformUtility::ScreenRect(n.bar);
  EXPECT_NEAR(bar.x + bar.width / 2, 300, 1e-3);
  EXPECT_NEAR(bar.y, 900, 1e-3);

  n.panel->transform()->SetLocalScale({0, 1, 1});
  const Vector2 before = n.bar->anchoredPosition;
  RectTransformUtility::MovePivotTo(n.bar, {10, 10});
  EXPECT_EQ(n.bar->anchoredPosition, before);
}

TEST_F(UiSystemTest, TopmostTargetFollowsSortingOrderThenHierarchy) {
  // Two canvases overlapping in the middle band; the one created first sorts higher.
  GameObject* front = MakeCanvas("Front", 5);
  GameObject* back = MakeCanvas("Back", 0);
  MakeButton("FrontButton", front, 0, 600, 720, 100);
  MakeBlocker("BackPanel", back, 0, 0, 720, 800);
  MakeButton("Early", back, 100, 100, 200, 200);
  MakeButton("Late", back, 200, 200, 200, 200);  // later sibling over Early
  Button* parent = MakeButton("Parent", back, 400, 100, 200, 200);
  MakeButton("Child", parent->gameObject(), 50, 50, 50, 50);  // child over its parent
  // Equal sorting orders: the later canvas in hierarchy order is on top.
  GameObject* overlayA = MakeCanvas("OverlayA", 9);
  GameObject* overlayB = MakeCanvas("OverlayB", 9);
  MakeButton("A", overlayA, 0, 1100, 720, 100);
  MakeButton("B", overlayB, 0, 1150, 720, 100);

  const std::pair<Vector2, const char*> cases[] = {
      {{150, 150}, "Early"}, {{250, 250}, "Late"},        {{350, 350}, "Late"},      {{420, 120}, "Parent"},
      {{460, 160}, "Child"}, {{300, 650}, "FrontButton"}, {{300, 750}, "BackPanel"}, {{650, 50}, "BackPanel"},
      {{300, 900}, ""},      {{300, 1120}, "A"},          {{300, 1180}, "B"},
  };
  for (auto [p, want] : cases) EXPECT_EQ(TopAt(p), want) << p.x << "," << p.y;

  // Raising the back canvas puts it over the front one.
  back->GetComponent<Canvas>()->sortingOrder = 6;
  EXPECT_EQ(TopAt({300, 650}), "BackPanel");
  const auto all = UIEventSystem::RaycastAll({250, 250});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name(), "Late");
  EXPECT_EQ(all[1]->name(), "Early");
  EXPECT_EQ(all[2]->name(), "BackPanel");
}

// A canvas under another one that overrides sorting is drawn and touched as a layer at its own order,
// placed in its parent's rectangle and shown only while its parents are.
TEST_F(UiSystemTest, ANestedCanvasThatOverridesSortingIsALayerOfItsOwn) {
  GameObject* back = MakeCanvas("Back", 0);
  GameObject* panel = MakeRect("Panel", back, 100, 100, 200, 200);
  GameObject* toast = MakeRect("Toast", panel, 10, 10, 100, 50);
  Canvas* layer = toast->AddComponent<Canvas>();
  layer->overrideSorting = true;
  layer->sortingOrder = 50;
  MakeButton("ToastButton", toast, 0, 0, 100, 50);
  GameObject* front = MakeCanvas("Front", 10);
  MakeButton("FrontButton", front, 0, 0, 720, 1280);
  auto walk = [] {
    std::vector<std::string> names;
    RectTransformUtility::ForEachInDrawOrder(
        [&](const RectTransformUtility::Visit& v) { names.push_back(v.gameObject->name()); });
    return names;
  };

  EXPECT_EQ(walk(), (std::vector<std::string>{"Back", "Panel", "Front", "FrontButton", "Toast", "ToastButton"}));
  EXPECT_EQ(TopAt({150, 130}), "ToastButton") << "at 110..210, 110..160 on the screen";
  EXPECT_EQ(TopAt({250, 130}), "FrontButton");
  const Rect r = RectTransformUtility::ScreenRect(toast->transform());
  EXPECT_EQ((std::vector<float>{r.x, r.y, r.width, r.height}), (std::vector<float>{110, 110, 100, 50}));

  layer->overrideSorting = false;  // part of its parent's tree again
  EXPECT_EQ(walk(), (std::vector<std::string>{"Back", "Panel", "Toast", "ToastButton", "Front", "FrontButton"}));
  EXPECT_EQ(TopAt({150, 130}), "FrontButton");
  layer->overrideSorting = true;
  back->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(walk(), (std::vector<std::string>{"Front", "FrontButton"})) << "a disabled canvas above hides the layer";
  back->GetComponent<Canvas>()->SetEnabled(true);
  panel->SetActive(false);
  EXPECT_EQ(walk(), (std::vector<std::string>{"Back", "Front", "FrontButton"}));
}

TEST_F(UiSystemTest, WhatDoesNotTakeTouchesLetsThemThrough) {
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton("Below", canvas, 0, 0, 720, 400);
  // Each of these lies over Below and is switched off in its own way.
  Button* inactive = MakeButton("Inactive", canvas, 0, 0, 100, 100);
  inactive->gameObject()->SetActive(false);
  Button* disabled = MakeButton("Disabled", canvas, 100, 0, 100, 100);
  disabled->SetEnabled(false);
  Button* locked = MakeButton("Locked", canvas, 200, 0, 100, 100);
  locked->interactable = false;
  MakeRect("Decoration", canvas, 300, 0, 100, 100)->AddComponent<Image>();  // raycastTarget off by default
  Image* hidden = MakeBlocker("HiddenPanel", canvas, 400, 0, 100, 100);
  hidden->SetEnabled(false);
  GameObject* off = MakeCanvas("OffCanvas", 3);
  MakeButton("OnDisabledCanvas", off, 500, 0, 100, 100);
  off->GetComponent<Canvas>()->SetEnabled(false);
  // A non-interactable button with a blocking image still blocks, through the image.
  Button* greyed = MakeButton("Greyed", canvas, 600, 0, 100, 100);
  greyed->interactable = false;
  greyed->gameObject()->AddComponent<Image>()->raycastTarget = true;

  for (float x : {50.0f, 150.0f, 250.0f, 350.0f, 450.0f, 550.0f}) EXPECT_EQ(TopAt({x, 50}), "Below") << x;
  EXPECT_EQ(TopAt({650, 50}), "Greyed");
  EXPECT_EQ(TopAt({50, 600}), "");
}

TEST_F(UiSystemTest, PageViewClipsWhatLiesOutsideIt) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* view = MakeRect("Pages", canvas, 0, 0, 300, 300);
  view->AddComponent<PageView>();
  for (int i = 0; i < 2; ++i) {
    GameObject* page = MakeRect("Page" + std::to_string(i), view, 0, 0, 300, 300);
    MakeButton("Button" + std::to_string(i), page, 0, 0, 300, 300);
  }
  Frames(1);
  // Page 1 lies at x 300..600, on screen but outside the view.
  EXPECT_EQ(TopAt({150, 150}), "Button0");
  EXPECT_EQ(TopAt({450, 150}), "");
}

}  // namespace

namespace {

// The walk keeps its lists from frame to frame; a walk started from inside a visitor (and a visitor
// that changes the hierarchy) must still see whole trees, the outer walk going on where it was.
TEST_F(UiSystemTest, AWalkStartedFromInsideAVisitorSeesTheWholeUiAndTheOuterWalkGoesOn) {
  GameObject* back = MakeCanvas("Back", 0);
  GameObject* front = MakeCanvas("Front", 3);
  GameObject* panel = GameObject::Create("Panel", back->transform());
  GameObject::Create("Left", panel->transform());
  GameObject* right = GameObject::Create("Right", panel->transform());
  GameObject::Create("Deep", right->transform());
  GameObject::Create("Tail", back->transform());
  GameObject::Create("Badge", front->transform());

  auto walk = [] {
    std::vector<std::string> names;
    RectTransformUtility::ForEachInDrawOrder(
        [&](const RectTransformUtility::Visit& v) { names.push_back(v.gameObject->name()); });
    return names;
  };
  const std::vector<std::string> whole = {"Back", "Panel", "Left", "Right", "Deep", "Tail", "Front", "Badge"};
  ASSERT_EQ(walk(), whole);

  for (const char* at : {"Back", "Left", "Deep", "Badge"}) {
    SCOPED_TRACE(at);
    std::vector<std::string> outer, inner;
    RectTransformUtility::ForEachInDrawOrder([&](const RectTransformUtility::Visit& v) {
      outer.push_back(v.gameObject->name());
      if (v.gameObject->name() == at) inner = walk();
    });
    EXPECT_EQ(outer, whole);
    EXPECT_EQ(inner, whole);
  }

  // A new child added while its parent's children are being walked shows from the next walk on.
  std::vector<std::string> outer;
  RectTransformUtility::ForEachInDrawOrder([&](const RectTransformUtility::Visit& v) {
    outer.push_back(v.gameObject->name());
    if (v.gameObject->name() == "Left") GameObject::Create("Late", panel->transform());
  });
  EXPECT_EQ(outer, whole);
  EXPECT_EQ(walk(),
            (std::vector<std::string>{"Back", "Panel", "Left", "Right", "Deep", "Late", "Tail", "Front", "Badge"}));
}

}  // namespace
