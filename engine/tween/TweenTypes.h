#pragma once
#include <cmath>

#include "engine/math/Math.h"

namespace engine {

// Easing curves. OutQuad is the library's default.
enum class Ease { Linear, OutQuad, OutSine };

// How a looping tween starts its next cycle: Restart jumps back to the start value; Incremental
// carries on from the end value, adding the start-to-end change once more per cycle.
enum class LoopType { Restart, Incremental };

// Fast takes the shortest way to the target rotation; FastBeyond360 interpolates the Euler angles
// as given, so (0, 0, 720) from (0, 0, 0) spins twice.
enum class RotateMode { Fast, FastBeyond360 };

// The eased fraction for a linear fraction t in [0, 1].
inline float EaseValue(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
  }
  return t;
}

}  // namespace engine
