/*
 * Turns the state of mouse button 0 into press, click and drag calls on controls. BeginFrame lays
 * out the UI, then runs PointerDown, PointerMove and PointerUp, which share the record of the
 * running touch in _touch. Raycast picks the front object under the point, and FindHandler climbs
 * from it to a control that answers. The press and drag handlers are found separately, so a
 * control inside a draggable one can lose its press once the drag starts.
 */
#include "engine/ui/UIEventSystem.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

SystemRegistrar reg(UIEventSystem::kOrder, [] { return std::unique_ptr<FrameSystem>(new UIEventSystem); });

// A control that is not interactable lets touches through to what lies behind it, unless an
// enabled raycast image on the same object still blocks them.
bool TakesTouch(const GameObject* go) {
  for (const auto& c : go->components()) {
    if (auto* image = dynamic_cast<const Image*>(c.get()); image && image->raycastTarget && image->enabled())
      return true;
    if (auto* s = dynamic_cast<const Selectable*>(c.get()); s && s->isInteractable()) return true;
  }
  return false;
}

// The nearest control from `from` upwards that handles presses (or drags). The first one found decides: a
// non-interactable control gives the touch to nobody rather than to a control around it.
Selectable* FindHandler(GameObject* from, bool press) {
  for (Transform* t = from->transform(); t; t = t->parent())
    for (const auto& c : t->gameObject()->components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      // A disabled control is stepped over and the search goes on, unlike a non-interactable one,
      // which ends it.
      if (!s || !s->isActiveAndEnabled()) continue;
      if (press ? s->takesPress() : s->takesDrag()) return s->interactable ? s : nullptr;
    }
  return nullptr;
}

Selectable* PressHandlerAt(Vector2 p) {
  GameObject* top = UIEventSystem::Raycast(p);
  return top ? FindHandler(top, true) : nullptr;
}

}  // namespace

UIEventSystem::UIEventSystem() { _current = this; }

UIEventSystem::~UIEventSystem() {
  // A system created later may have taken _current over, and it must stay in place.
  if (_current == this) _current = nullptr;
}

std::vector<GameObject*> UIEventSystem::RaycastAll(Vector2 p) {
  std::vector<GameObject*> hits;
  RectTransformUtility::ForEachInDrawOrder([&](const RectTransformUtility::Visit& v) {
    // Inside a clipped area the point has to lie in the clip as well as in the object's own
    // rectangle, so a part that is cut off takes no touch.
    if (v.clipped && !RectTransformUtility::ContainsInclusive(v.clip, p)) return;
    if (!v.gameObject->GetComponent<RectTransform>()) return;
    if (!RectTransformUtility::ContainsInclusive(v.frame.ScreenRect(), p)) return;
    if (TakesTouch(v.gameObject)) hits.push_back(v.gameObject);
  });
  // Objects drawn later lie on top, so reversing the draw order puts the front one first, where
  // Raycast takes it.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

GameObject* UIEventSystem::Raycast(Vector2 p) {
  std::vector<GameObject*> hits = RaycastAll(p);
  return hits.empty() ? nullptr : hits.front();
}

bool UIEventSystem::consumedThisFrame() { return _current && _current->_consumed; }

bool UIEventSystem::isTouchOnUI() {
  // The frame flag covers the frame of the release, when _touch has already been reset.
  return _current && (_current->_touchOnUIThisFrame || (_current->_touch.active && _current->_touch.onUI));
}

bool UIEventSystem::IsPointerOverUI() {
  const Vector3 m = Input::mousePosition();
  return Raycast({m.x, m.y}) != nullptr;
}

InputField* UIEventSystem::focusedInputField() { return _current ? _current->_focused.Get() : nullptr; }

void UIEventSystem::SetFocusedInputField(InputField* field, InputField* current) {
  UIEventSystem* s = _current;
  if (!s) return;
  if (field) {
    InputField* old = s->_focused.Get();
    // Stored before the old field ends its edit: what EndEdit runs then sees the new focus, and if
    // the old field gives up its own focus there, the test below no longer matches and the new one
    // stays.
    s->_focused = field;
    if (old && old != field) old->EndEdit(true);
  } else if (s->_focused.Get() == current) {
    s->_focused = nullptr;
  }
}

void UIEventSystem::BeginFrame() {
  _consumed = false;
  _touchOnUIThisFrame = false;
  // Touches are tested against what the previous frame left, laid out.
  GridLayoutGroup::LayoutAll();
  PageView::LayoutAll();

  const Vector3 m = Input::mousePosition();
  const Vector2 p{m.x, m.y};
  const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0), held = Input::GetMouseButton(0);
  if (down && up && held) {
    // Released and pressed again within the frame: the old touch ends first.
    PointerUp(p);
    PointerDown(p);
  } else {
    // A tap within one frame reports down and up but not held, and passes through all three steps
    // in this order.
    if (down) PointerDown(p);
    if (_touch.active) PointerMove(p);
    if (up) PointerUp(p);
  }
  if (_touch.active && _touch.onUI) _touchOnUIThisFrame = true;

  PageView::AdvanceAll(Time::unscaledDeltaTime());
  if (InputField* f = _focused.Get()) f->ProcessKeyboard();
}

void UIEventSystem::Render() {
  GridLayoutGroup::LayoutAll();
  PageView::LayoutAll();
}

PointerEventData UIEventSystem::EventAt(Vector2 p) const {
  PointerEventData e;
  e.position = p;
  e.pressPosition = _touch.pressPosition;
  e.delta = p - _touch.lastPosition;
  e.dragging = _touch.dragging;
  return e;
}

void UIEventSystem::CancelPress(const PointerEventData& e) {
  Selectable* press = _touch.press.Get();
  _touch.press = nullptr;
  if (!press) return;
  // The press is already forgotten at this point, so the release of the touch sends this control
  // neither a second OnPointerUp nor a click.
  press->_pressed = false;
  press->OnPointerUp(e);
}

void UIEventSystem::PointerDown(Vector2 p) {
  _touch = Touch{};
  _touch.active = true;
  _touch.pressPosition = _touch.lastPosition = p;
  Selectable* press = nullptr;
  Selectable* drag = nullptr;
  if (GameObject* top = Raycast(p)) {
    _touch.onUI = true;
    _consumed = true;
    press = FindHandler(top, true);
    drag = FindHandler(top, false);
  }
  // Recorded before the edit ends, because its handlers may destroy a control. From here on the
  // handlers are read back through _touch, not through the raw pointers.
  _touch.press = press;
  _touch.drag = drag;
  // A press anywhere but on the field being edited ends the edit.
  if (InputField* f = _focused.Get(); f && static_cast<Selectable*>(f) != press) f->DeactivateInputField();

  PointerEventData e = EventAt(p);
  // The end of that edit may have switched the control off.
  if (Selectable* s = _touch.press.Get(); s && !s->isInteractable()) _touch.press = nullptr;
  if (Selectable* s = _touch.press.Get()) {
    s->_pressed = true;
    s->OnPointerDown(e);
  }
  // Such a control starts its drag at the press, with no threshold, and the press is kept: a
  // slider gets OnPointerDown and then OnBeginDrag.
  if (Selectable* d = _touch.drag.Get(); d && d->dragsAtOnce() && d->isInteractable()) {
    _touch.dragging = true;
    e.dragging = true;
    d->OnBeginDrag(e);
  }
}

void UIEventSystem::PointerMove(Vector2 p) {
  // Built before lastPosition moves, or the delta would be zero: going from (10, 5) to (14, 5)
  // gives (4, 0).
  PointerEventData e = EventAt(p);
  _touch.lastPosition = p;
  if (Selectable* press = _touch.press.Get(); press && !press->isInteractable()) CancelPress(e);
  Selectable* drag = _touch.drag.Get();
  if (drag && !drag->isInteractable()) {
    // Switched off under the finger: the control has settled itself (OnDisable); the touch stays the UI's.
    _touch.drag = nullptr;
    _touch.dragging = false;
    return;
  }
  if (!drag) return;
  bool began = false;
  if (!_touch.dragging) {
    // Measured from the press and not from the last frame, so slow movement adds up: two moves of
    // 3 the same way count as 6.
    if ((p - _touch.pressPosition).Magnitude() < kDragThreshold) return;
    _touch.dragging = e.dragging = began = true;
    // A drag by another control takes the press away, so that control gets no click. A control
    // that handles both keeps its press.
    if (Selectable* press = _touch.press.Get(); press && press != drag) CancelPress(e);
    drag->OnBeginDrag(e);
    // OnBeginDrag may have destroyed the control, so it is read again.
    if (!(drag = _touch.drag.Get())) return;
  }
  if (began || e.delta.x != 0 || e.delta.y != 0) drag->OnDrag(e);
}

void UIEventSystem::PointerUp(Vector2 p) {
  if (!_touch.active) return;
  // Takes in the last stretch of movement. When BeginFrame has already moved to this point the
  // delta is zero and OnDrag is not repeated.
  PointerMove(p);
  const PointerEventData e = EventAt(p);
  // The touch is over before any handler runs: a handler may look at the event system.
  const Touch t = std::move(_touch);
  _touch = Touch{};
  if (t.onUI) _consumed = _touchOnUIThisFrame = true;

  // A click needs the release to land on the same handler. Sliding off a button gives it
  // OnPointerUp alone, while letting go over a child that takes no presses itself still clicks.
  if (Selectable* press = t.press.Get()) {
    press->_pressed = false;
    press->OnPointerUp(e);
    // A release that comes from losing focus is no tap.
    if (Application::isFocused() && press->isInteractable() && PressHandlerAt(p) == press) press->OnPointerClick(e);
  }
  if (t.dragging)
    if (Selectable* drag = t.drag.Get(); drag && drag->isActiveAndEnabled()) drag->OnEndDrag(e);
}

}  // namespace engine
