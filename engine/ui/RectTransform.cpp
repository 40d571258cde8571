/*
 * Resolves anchors, pivot and size into a rectangle on demand, against a given parent rectangle or
 * up the chain of parents, without caching and without using the Transform's position or scale.
 */
#include "engine/ui/RectTransform.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

Registrar reg([] {
  RegisterComponent<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
});

}  // namespace

Rect RectTransform::ComputeRect(const Rect& parent) const {
  const Vector2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  const Vector2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  // In a parent 800 wide, anchors 0 and 1 with sizeDelta -20 give width 780; a centred pivot lands
  // at 400, so the left edge is 10.
  const Vector2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
  // The pivot sits at the same fraction of the anchor span, moved by anchoredPosition.
  const Vector2 pivotAt{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x,
                        lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::CanvasRect(Vector2 canvasSize) const {
  Rect parentRect{0, 0, canvasSize.x, canvasSize.y};
  // Only the direct parent is tested, so a RectTransform above a plain object has no influence.
  if (Transform* p = transform()->parent())
    if (auto* parentRectTransform = p->gameObject()->GetComponent<RectTransform>())
      parentRect = parentRectTransform->CanvasRect(canvasSize);
  return ComputeRect(parentRect);
}

}  // namespace engine
