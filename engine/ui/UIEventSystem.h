#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class GameObject;
class InputField;
class Selectable;

// Routes the pointer (the mouse or the first touch) to the UI, once per frame right after input is latched
// and before any game code of the frame runs.
//
// What takes a touch: an interactable control (Selectable) that is enabled and active, over its own
// RectTransform's rectangle, and an enabled Image with raycastTarget set (off by default, so decoration never
// swallows shots; panels that should block touches switch it on). The topmost one under the pointer wins:
// canvases (and nested canvases that override sorting) in descending sortingOrder, within a canvas later
// objects in hierarchy order over earlier ones (children over their parents). Non-interactable controls take no touch;
// a touch passes them to what lies below.
//
// A touch that goes down over the UI is the UI's until it is released: the game skips it (see
// consumedThisFrame and isTouchOnUI). Its press goes to the nearest control from the hit upwards that takes
// presses, and the click goes to that control when the touch comes up over it again; a drag (a slider, a
// page view) takes the touch over once it moves kDragThreshold pixels, and then nothing clicks.
//
// Grids and page views are laid out here too, before touches are handled and again before drawing.
class UIEventSystem : public FrameSystem {
 public:
  static constexpr int kOrder = 50;  // after input (0), before physics (100)
  static constexpr float kDragThreshold = 10.0f;

  UIEventSystem();
  ~UIEventSystem() override;
  void BeginFrame() override;
  void Render() override;

  // The firing check of the game: this frame's press or release of the pointer belongs to the UI (it went
  // down over the UI, or it ends a touch that did). Game code that acts on Input::GetMouseButtonDown(0) /
  // GetMouseButtonUp(0) skips the frame's press or release when this is true.
  static bool consumedThisFrame();
  // The pointer's current touch (held now, or released this frame) began over the UI. For code that acts
  // while the pointer is held.
  static bool isTouchOnUI();
  // The pointer is over something of the UI that takes touches, now.
  static bool IsPointerOverUI();

  // What takes touches at a screen point, topmost first (objects whose control or image takes the touch).
  static std::vector<GameObject*> RaycastAll(Vector2 screenPoint);
  static GameObject* Raycast(Vector2 screenPoint);

  static InputField* focusedInputField();
  // For InputField: `field` becomes the focused one (the one focused before ends its edit). With `field`
  // null, `current` stops being focused if it is.
  static void SetFocusedInputField(InputField* field, InputField* current = nullptr);

  static UIEventSystem* Current() { return _current; }

 private:
  struct Touch {
    bool active = false;
    bool onUI = false;
    Vector2 pressPosition;
    Vector2 lastPosition;
    Ref<Selectable> press;
    Ref<Selectable> drag;
    bool dragging = false;
  };

  void PointerDown(Vector2 p);
  void PointerMove(Vector2 p);
  void PointerUp(Vector2 p);
  PointerEventData EventAt(Vector2 p) const;
  void CancelPress(const PointerEventData& e);

  static inline UIEventSystem* _current = nullptr;
  Touch _touch;
  bool _consumed = false;
  bool _touchOnUIThisFrame = false;
  Ref<InputField> _focused;
};

}  // namespace engine
