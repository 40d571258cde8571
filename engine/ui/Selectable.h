#pragma once
#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class RectTransform;

// Base of the controls that take touches. A control takes touches while it is interactable, enabled and
// active; its hit area is its own RectTransform's screen rectangle (a control without one takes none).
// The UI event system (UIEventSystem) calls the hooks below for the touch it routes to the control.
class Selectable : public Behaviour {
 public:
  bool interactable = true;

  bool isInteractable() const { return interactable && isActiveAndEnabled(); }
  // A touch went down on this control and has not been released or taken over by a drag.
  bool isPressed() const { return _pressed; }
  RectTransform* rectTransform() const;

  void OnDisable() override;

  // Which parts of a touch the control handles. The event system sends a touch's press, release and click
  // to the nearest control under the touch that takes presses, and its drag to the nearest that takes drags
  // (the same control or an ancestor, such as a page view around buttons).
  virtual bool takesPress() const { return true; }
  virtual bool takesDrag() const { return false; }
  // A drag that starts with the press (a slider follows the finger at once); other drags start once the
  // touch has moved UIEventSystem::kDragThreshold pixels.
  virtual bool dragsAtOnce() const { return false; }

  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  // Down and up over this control, with no drag taking the touch over in between.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}

 private:
  friend class UIEventSystem;
  bool _pressed = false;
};

}  // namespace engine
