#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Rect UIFrame::ScreenRect() const {
  const Vector2 a = ToScreen({local.x, local.y});
  const Vector2 b = ToScreen({local.x + local.width, local.y + local.height});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

UIFrame RectTransformUtility::ScreenFrame() {
  UIFrame f;
  f.local = {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  return f;
}

UIFrame RectTransformUtility::ChildFrame(const UIFrame& parent, const Transform* child) {
  const Vector3 lp = child->localPosition();
  const Vector3 ls = child->localScale();
  Vector2 pivotAt{lp.x, lp.y};
  UIFrame f;
  if (const auto* rt = child->gameObject()->GetComponent<RectTransform>()) {
    const Rect& p = parent.local;
    const Vector2 lo{p.x + rt->anchorMin.x * p.width, p.y + rt->anchorMin.y * p.height};
    const Vector2 hi{p.x + rt->anchorMax.x * p.width, p.y + rt->anchorMax.y * p.height};
    const Vector2 size{hi.x - lo.x + rt->sizeDelta.x, hi.y - lo.y + rt->sizeDelta.y};
    // The pivot sits at the same fraction of the anchor span, moved by anchoredPosition (as RectTransform::
    // ComputeRect), then by the transform's own offset.
    pivotAt.x += lo.x + (hi.x - lo.x) * rt->pivot.x + rt->anchoredPosition.x;
    pivotAt.y += lo.y + (hi.y - lo.y) * rt->pivot.y + rt->anchoredPosition.y;
    f.local = {-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
  } else {
    f.local = parent.local;
  }
  f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
  f.offset = parent.ToScreen(pivotAt);
  return f;
}

bool RectTransformUtility::IsRootCanvas(const GameObject* go) {
  if (!go->GetComponent<Canvas>()) return false;
  for (Transform* t = go->transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

UIFrame RectTransformUtility::Frame(const Transform* element) {
  // Called for every element every frame: the chain lives on the stack. UI deeper than this is
  // measured from its 64th ancestor.
  constexpr size_t kMaxDepth = 64;
  const Transform* chain[kMaxDepth];
  size_t count = 0;
  for (const Transform* t = element; t && count < kMaxDepth; t = t->parent()) chain[count++] = t;
  // Start at the outermost canvas: it stands for the screen, and nothing above it counts.
  size_t start = count;
  for (size_t i = 0; i < count; ++i)
    if (chain[i]->gameObject()->GetComponent<Canvas>()) start = i;
  UIFrame f = ScreenFrame();
  const size_t first = start;
  for (size_t i = first; i-- > 0;) f = ChildFrame(f, chain[i]);
  return f;
}

Rect RectTransformUtility::LocalRect(const RectTransform* rt) { return Frame(rt->transform()).local; }

Rect RectTransformUtility::ScreenRect(const RectTransform* rt) { return Frame(rt->transform()).ScreenRect(); }

Rect RectTransformUtility::ScreenRect(const Transform* element) { return Frame(element).ScreenRect(); }

void RectTransformUtility::MovePivotTo(RectTransform* rt, Vector2 screenPoint) {
  const UIFrame frame = Frame(rt->transform());
  if (frame.scale.x == 0 || frame.scale.y == 0) return;
  const Vector2 pivot = frame.ToScreen({0, 0});
  rt->anchoredPosition.x += (screenPoint.x - pivot.x) / frame.scale.x;
  rt->anchoredPosition.y += (screenPoint.y - pivot.y) / frame.scale.y;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screenPoint) {
  return rt && ContainsInclusive(ScreenRect(rt), screenPoint);
}

Rect RectTransformUtility::Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {

// The walk's lists, one per level of nesting (the tree's depth, and walks started from inside a
// visitor), kept from frame to frame so that a warm walk allocates nothing. A deque, so a list stays
// where it is while deeper levels are added.
template <class T>
class ScratchList {
 public:
  explicit ScratchList(std::deque<std::vector<T>>& pool, size_t& depth) : _depth(depth) {
    if (_depth == pool.size()) pool.emplace_back();
    _list = &pool[_depth++];
    _list->clear();
  }
  ~ScratchList() {
    _list->clear();
    --_depth;
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;
  std::vector<T>& operator*() const { return *_list; }

 private:
  size_t& _depth;
  std::vector<T>* _list;
};

std::deque<std::vector<Transform*>> gChildLists;
size_t gChildDepth = 0;
std::deque<std::vector<Canvas*>> gRootLists;
size_t gRootDepth = 0;

void VisitTree(GameObject* go, const UIFrame& frame, bool clipped, const Rect& clip,
               const RectTransformUtility::VisitFn& visit) {
  visit({go, frame, clipped, clip});
  bool childClipped = clipped;
  Rect childClip = clip;
  if (auto* pages = go->GetComponent<PageView>(); pages && pages->enabled()) {
    const Rect own = frame.ScreenRect();
    childClip = clipped ? RectTransformUtility::Intersect(clip, own) : own;
    childClipped = true;
  }
  // Copied: a visitor may change the hierarchy (the walk then sees the tree as it was).
  const ScratchList<Transform*> lease(gChildLists, gChildDepth);
  std::vector<Transform*>& children = *lease;
  children.assign(go->transform()->children().begin(), go->transform()->children().end());
  for (Transform* t : children) {
    GameObject* child = t->gameObject();
    if (!child->activeInHierarchy() || child->isDestroyRequested()) continue;
    // A canvas that overrides sorting is a layer of its own, visited in its place in the layer order.
    if (auto* canvas = child->GetComponent<Canvas>(); canvas && (!canvas->enabled() || canvas->overrideSorting))
      continue;
    VisitTree(child, RectTransformUtility::ChildFrame(frame, t), childClipped, childClip, visit);
  }
}

// Whether an active canvas starts a layer: a root canvas, or a nested one that overrides sorting and that
// its parents show (every canvas above it enabled, nothing above it being destroyed).
bool StartsLayer(const Canvas* c) {
  if (!c->enabled() || c->gameObject()->isDestroyRequested()) return false;
  for (const Transform* t = c->transform()->parent(); t; t = t->parent()) {
    const GameObject* above = t->gameObject();
    if (const Canvas* canvas = above->GetComponent<Canvas>(); canvas && (!c->overrideSorting || !canvas->enabled()))
      return false;
    if (c->overrideSorting && above->isDestroyRequested()) return false;
  }
  return true;
}

}  // namespace

void RectTransformUtility::ForEachInDrawOrder(VisitFn visit) {
  const ScratchList<Canvas*> lease(gRootLists, gRootDepth);
  std::vector<Canvas*>& layers = *lease;
  for (Scene* s : SceneManager::loadedScenes())
    for (Transform* root : s->roots()) root->gameObject()->CollectInChildren(layers, false);
  std::erase_if(layers, [](const Canvas* c) { return !StartsLayer(c); });
  // Stable by sorting order (an insertion sort: a handful of canvases, and no buffer to allocate).
  for (size_t i = 1; i < layers.size(); ++i)
    for (size_t j = i; j > 0 && layers[j]->sortingOrder < layers[j - 1]->sortingOrder; --j)
      std::swap(layers[j], layers[j - 1]);
  const Rect noClip = ScreenFrame().local;
  // A root canvas stands for the screen; a nested layer sits where its parents put it.
  for (Canvas* c : layers) VisitTree(c->gameObject(), Frame(c->transform()), false, noClip, visit);
}

}  // namespace engine
