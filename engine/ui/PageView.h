#pragma once
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

// Pages side by side, one in view at a time, changed by a horizontal swipe. The pages are the view's active
// children that have a RectTransform, in child order; the view drives each page's anchored x (page i sits i
// page widths plus spacing to the right of the first) and leaves the rest of its placement as authored, so a
// page stretched over the view (anchors 0..1) fills it. What lies outside the view's rectangle is clipped,
// for touches as for drawing.
//
// A touch that moves UIEventSystem::kDragThreshold pixels becomes a swipe (taking the touch from a button on
// the page, which then does not click); the pages follow the finger. On release the view snaps to the page
// nearest to where it was dragged, or, when that is the page it started on, to the next page (swiped left)
// or the previous one (swiped right) once the swipe is at least swipeThreshold long. The snap takes
// snapDuration seconds of real time, so menus move while the game is paused.
class PageView : public Selectable {
 public:
  int startingPage = 0;
  float spacing = 0;
  float swipeThreshold = 100;
  float snapDuration = 0.25f;
  // The new page index, when the current page changes (by a swipe or SetPage).
  UIEvent<int> onPageChanged;

  int currentPage() const { return _current; }
  int pageCount() const;
  // Moves to a page (clamped into the pages there are), sliding there unless `animate` is false.
  void SetPage(int index, bool animate);
  void SetPage(int index) { SetPage(index, true); }
  void NextPage() { SetPage(_current + 1); }
  void PreviousPage() { SetPage(_current - 1); }
  // The horizontal scroll in UI units: page i is in view at i * (page width + spacing).
  float scrollPosition() const { return _scroll; }
  bool isSnapping() const { return _snapping; }

  void OnEnable() override;
  void OnDisable() override;

  bool takesPress() const override { return false; }
  bool takesDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

  // One frame of every enabled page view: snaps advance by `unscaledDelta` seconds, pages are placed.
  static void AdvanceAll(float unscaledDelta);
  static void LayoutAll();
  void Layout();

 private:
  std::vector<RectTransform*> Pages() const;
  float pageStep() const;
  float scaleX() const;
  void ClampCurrent();
  void Advance(float dt);

  int _current = 0;
  float _scroll = 0;
  bool _placed = false;  // the starting page has been applied
  bool _dragging = false;
  float _dragStartScroll = 0;
  bool _snapping = false;
  float _snapFrom = 0, _snapTo = 0, _snapTime = 0;
};

}  // namespace engine
