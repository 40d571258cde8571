#pragma once
#include "engine/math/Math.h"

namespace engine {

// What the UI event system tells a control about the touch it is handling, in screen pixels.
struct PointerEventData {
  Vector2 position;       // where the touch is now
  Vector2 pressPosition;  // where it went down
  Vector2 delta;          // moved since the previous event of this touch
  bool dragging = false;  // the touch has become a drag
};

}  // namespace engine
