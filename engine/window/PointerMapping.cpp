/*
 * Scales each axis separately and flips y: with 100 points over 200 pixels, (10, 10) becomes (21,
 * 179).
 */
#include "engine/window/PointerMapping.h"

namespace engine {

Vector2 WindowToScreenPoint(Vector2 p, Vector2 windowSize, Vector2 drawableSize) {
  const float sx = windowSize.x > 0 ? drawableSize.x / windowSize.x : 1.0f;
  const float sy = windowSize.y > 0 ? drawableSize.y / windowSize.y : 1.0f;
  return {(p.x + 0.5f) * sx, drawableSize.y - (p.y + 0.5f) * sy};
}

}  // namespace engine
