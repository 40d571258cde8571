/*
 * Turns horizontal drags and page requests into one scroll offset, from which every page is
 * placed. A drag writes the offset directly; its release, like SetPage, picks a page and then
 * jumps there or starts a snap that Advance eases over later frames. The page index and the offset
 * are separate state: the index changes at once and the offset catches up. Enabled views register
 * in a shared list, which the static methods walk.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/detail/UIFields.h"

namespace engine {
namespace {

std::vector<PageView*>& Enabled() {
  static std::vector<PageView*> views;
  return views;
}

Registrar reg([] {
  RegisterComponent<PageView>("PageView")
      .Field("interactable", &PageView::interactable)
      .Field("spacing", &PageView::spacing)
      .Field("onPageChanged", &PageView::onPageChanged);
  ui_detail::AddField<PageView, int>(
      "startingPage", [](PageView& p, const int& v) { p.startingPage = v; }, &ui_detail::NotNegative);
  ui_detail::AddField<PageView, float>(
      "swipeThreshold", [](PageView& p, const float& v) { p.swipeThreshold = v; }, &ui_detail::NotNegativeNumber);
  ui_detail::AddField<PageView, float>(
      "snapDuration", [](PageView& p, const float& v) { p.snapDuration = v; }, &ui_detail::NotNegativeNumber);
  // SetPage is overloaded, so the cast is needed to pick the one-argument form, which slides.
  RegisterUIAction("PageView.SetPage", static_cast<void (PageView::*)(int)>(&PageView::SetPage));
  RegisterUIAction("PageView.NextPage", &PageView::NextPage);
  RegisterUIAction("PageView.PreviousPage", &PageView::PreviousPage);
});

}  // namespace

// Rebuilt from the children on each call, so an index counts active pages: with the middle one of
// three inactive, the third child is page 1.
std::vector<RectTransform*> PageView::Pages() const {
  std::vector<RectTransform*> pages;
  for (Transform* t : transform()->children()) {
    GameObject* child = t->gameObject();
    if (!child->activeSelf() || child->isDestroyRequested()) continue;
    if (auto* rt = child->GetComponent<RectTransform>()) pages.push_back(rt);
  }
  return pages;
}

int PageView::pageCount() const { return static_cast<int>(Pages().size()); }

// Strongly negative spacing gives 0, not a negative step, so code dividing by the step has to
// check it first.
float PageView::pageStep() const {
  return std::max(0.0f, RectTransformUtility::Frame(transform()).local.width + spacing);
}

// Converts pointer distances in screen pixels to UI units: at scale 2 a 100 pixel drag scrolls 50
// units. A scale near zero counts as 1 to keep the division finite.
float PageView::scaleX() const {
  const float s = std::abs(RectTransformUtility::Frame(transform()).scale.x);
  return s > 1e-6f ? s : 1.0f;
}

void PageView::OnEnable() {
  Enabled().push_back(this);
  if (!_placed) {
    _placed = true;
    // Applied on the first enabling only; later ones keep the page reached. With three pages, 7
    // becomes 2, and with none the upper bound stays 0, as std::clamp needs ordered bounds.
    _current = std::clamp(startingPage, 0, std::max(0, pageCount() - 1));
  }
  _scroll = _current * pageStep();
  Layout();
}

void PageView::OnDisable() {
  Selectable::OnDisable();
  std::erase(Enabled(), this);
  // Whatever was moving settles: the view comes back on its page.
  _dragging = _snapping = false;
  _scroll = _current * pageStep();
  Layout();
}

void PageView::SetPage(int index, bool animate) {
  const int n = pageCount();
  index = std::clamp(index, 0, std::max(0, n - 1));
  const bool changed = index != _current;
  _current = index;
  const float target = _current * pageStep();
  // An inactive view jumps instead, because Advance runs just for views in the enabled list.
  if (animate && snapDuration > 0 && _scroll != target && isActiveAndEnabled()) {
    _snapping = true;
    _snapFrom = _scroll;
    _snapTo = target;
    _snapTime = 0;
  } else {
    _snapping = false;
    _scroll = target;
  }
  Layout();
  // Runs last, so a handler that calls SetPage again finds the index, snap and layout already
  // settled.
  if (changed) onPageChanged.Invoke(_current);
}

void PageView::OnBeginDrag(const PointerEventData&) {
  _dragging = true;
  _snapping = false;
  // Taken from the present scroll, even halfway through a snap, so the pages don't jump when
  // caught.
  _dragStartScroll = _scroll;
}

void PageView::OnDrag(const PointerEventData& e) {
  if (!_dragging) return;
  const float dx = (e.position.x - e.pressPosition.x) / scaleX();
  const float last = std::max(0, pageCount() - 1) * pageStep();
  _scroll = std::clamp(_dragStartScroll - dx, 0.0f, last);
  Layout();
}

void PageView::OnEndDrag(const PointerEventData& e) {
  if (!_dragging) return;
  OnDrag(e);
  _dragging = false;
  const float dx = (e.position.x - e.pressPosition.x) / scaleX();
  const float step = pageStep();
  // With a step of 400 and threshold 100, a 150 unit left swipe from page 1 scrolls to 550, which
  // rounds to page 1, so the swipe rule picks page 2. A 250 unit swipe reaches 650 and rounds to 2
  // by itself.
  const int nearest = step > 0 ? static_cast<int>(std::lround(_scroll / step)) : _current;
  int target = _current;
  if (nearest != _current)
    target = nearest;
  else if (dx <= -swipeThreshold)
    target = _current + 1;
  else if (dx >= swipeThreshold)
    target = _current - 1;
  // The target may be -1 or one past the end; SetPage clamps it, which slides the view back.
  SetPage(target, true);
}

void PageView::ClampCurrent() {
  const int n = pageCount();
  const int clamped = std::clamp(_current, 0, std::max(0, n - 1));
  if (clamped == _current) return;
  _current = clamped;
  onPageChanged.Invoke(_current);
}

void PageView::Advance(float dt) {
  if (!_dragging) ClampCurrent();
  if (_snapping) {
    _snapTime += dt;
    const float u = snapDuration > 0 ? std::min(1.0f, _snapTime / snapDuration) : 1.0f;
    // Fast at first, slow at the end: halfway through the time, 0.75 of the distance is covered.
    const float eased = 1 - (1 - u) * (1 - u);  // out-quad
    _scroll = _snapFrom + (_snapTo - _snapFrom) * eased;
    if (u >= 1) {
      _snapping = false;
      _scroll = _snapTo;
    }
  } else if (!_dragging) {
    // Settled: stay on the page even when the view's width changes.
    _scroll = _current * pageStep();
  }
  Layout();
}

void PageView::Layout() {
  const std::vector<RectTransform*> pages = Pages();
  const float step = pageStep();
  for (size_t i = 0; i < pages.size(); ++i) pages[i]->anchoredPosition.x = static_cast<float>(i) * step - _scroll;
}

void PageView::AdvanceAll(float unscaledDelta) {
  const std::vector<PageView*> views = Enabled();  // a page change handler may enable or disable views
  // Views disabled by an earlier handler are skipped without being dereferenced; views enabled by
  // one wait for the next call.
  for (PageView* v : views)
    if (std::find(Enabled().begin(), Enabled().end(), v) != Enabled().end()) v->Advance(unscaledDelta);
}

void PageView::LayoutAll() {
  for (PageView* v : Enabled()) v->Layout();
}

}  // namespace engine
