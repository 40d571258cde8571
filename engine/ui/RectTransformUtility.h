#pragma once
#include <functional>
#include <type_traits>

#include "engine/math/Math.h"

namespace engine {

class GameObject;
class RectTransform;
class Transform;

// Where a UI element sits on the screen: its rectangle in its own units (a RectTransform's rectangle has its
// pivot at the origin) and the scale and offset that carry those units to screen pixels.
struct UIFrame {
  Rect local;
  Vector2 scale{1, 1};
  Vector2 offset;

  Vector2 ToScreen(Vector2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
  Rect ScreenRect() const;
};

// Screen geometry of the UI, shared by hit testing, layout and drawing so they always agree.
//
// A root canvas (a Canvas with no Canvas above it) covers the whole screen, whatever its own RectTransform
// says. Below it every RectTransform places its element in its parent's rectangle (anchors, pivot, anchored
// position, size); an object without a RectTransform spans its parent's rectangle. On top of that the
// object's Transform local position (x, y) moves the element and its local scale (x, y) scales it about its
// pivot, children included, so tweens that move or scale UI transforms move what is drawn and touched.
// Rotation is ignored. UI units are screen pixels, origin bottom-left, y up, like Input::mousePosition.
class RectTransformUtility {
 public:
  // The element's frame, walking up to its root canvas (or to the top of its hierarchy when there is none).
  static UIFrame Frame(const Transform* element);
  // A child's frame from its parent's.
  static UIFrame ChildFrame(const UIFrame& parent, const Transform* child);
  static UIFrame ScreenFrame();

  // The rectangle in the element's own units (Unity's `rect`): its size is what layouts and pages use.
  static Rect LocalRect(const RectTransform* rt);
  static Rect ScreenRect(const RectTransform* rt);
  static Rect ScreenRect(const Transform* element);
  // Whether a screen point lies in the element's screen rectangle, edges included.
  static bool RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screenPoint);
  // Moves the element (its anchored position) so that its pivot, the origin of its own rectangle,
  // lies on the screen point. An element drawn at zero scale on either axis stays where it is.
  static void MovePivotTo(RectTransform* rt, Vector2 screenPoint);
  static bool ContainsInclusive(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
  }
  static Rect Intersect(const Rect& a, const Rect& b);

  static bool IsRootCanvas(const GameObject* go);

  // Visits the UI in drawing order: layers in ascending sortingOrder (hierarchy order among equal ones),
  // and under each layer's canvas its active objects depth first, parents before children, children in
  // order; later means drawn on top. A layer is a root canvas, or a nested canvas that overrides sorting
  // (left out of its parent's tree, and not clipped by page views above it). Inactive objects and disabled
  // canvases (with everything under them) are left out, and so are objects whose destruction is pending.
  // `clip` is the screen rectangle an element is visible in: page views clip what is under them to their
  // own rectangle.
  struct Visit {
    GameObject* gameObject;
    const UIFrame& frame;
    bool clipped;
    const Rect& clip;
  };
  // A borrowed callable: the walk runs on every touch and frame, so the visitor is referenced, never
  // copied into a std::function that might allocate. It must outlive the call it is passed to.
  class VisitFn {
   public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, VisitFn>) VisitFn(F&& f)
    noexcept  // NOLINT: converts from any lambda on purpose
        : _self(const_cast<void*>(static_cast<const void*>(&f))),
          _call([](void* self, const Visit& v) { (*static_cast<std::remove_reference_t<F>*>(self))(v); }) {}
    void operator()(const Visit& v) const { _call(_self, v); }

   private:
    void* _self;
    void (*_call)(void*, const Visit&);
  };
  static void ForEachInDrawOrder(VisitFn visit);
};

}  // namespace engine
