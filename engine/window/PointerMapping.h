#pragma once
#include "engine/math/Math.h"

namespace engine {

// A window position as the windowing system gives it (points from the top-left corner) to the
// engine's screen pixels (origin bottom-left, y up), at the centre of the pixel it falls on. The
// drawable may have more pixels than the window has points (high-density displays).
Vector2 WindowToScreenPoint(Vector2 windowPoint, Vector2 windowSize, Vector2 drawableSize);

}  // namespace engine
