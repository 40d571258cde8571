#pragma once
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

// Placement of a UI element inside its parent's rectangle. The anchors are fractions (0..1) of the
// parent rectangle; the pivot is a fraction of this element's own rectangle. With both anchors equal,
// sizeDelta is the element's size and anchoredPosition puts the pivot relative to the anchor point;
// with anchors apart, the element stretches with the parent and sizeDelta is added to the anchor span.
// UI units are canvas pixels with y up, origin at the bottom-left.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};

  // This element's rectangle given its parent's rectangle (both in the same space).
  Rect ComputeRect(const Rect& parent) const;
  // This element's rectangle on a canvas of the given size: parents with a RectTransform nest their
  // rectangles; the first ancestor without one stands for the whole canvas.
  Rect CanvasRect(Vector2 canvasSize) const;
};

}  // namespace engine
