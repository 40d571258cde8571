#pragma once
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct GradientKey {
  float time = 0;  // 0..1
  Color color;
  bool operator==(const GradientKey&) const = default;
};

// Colours (alpha included) along 0..1, linear between keys and constant beyond the first and last key.
// No keys reads as white. Authored as {"keys": [{"time": 0, "color": "#ffcc00"}, {"time": 1, "color":
// [1, 0, 0, 0]}]}.
struct Gradient {
  std::vector<GradientKey> keys;

  Gradient() = default;
  // From `start` at 0 to `end` at 1.
  Gradient(Color start, Color end) : keys{{0, start}, {1, end}} {}

  // Makes this the two-key gradient from `start` to `end`, reusing its storage (bullets recolour
  // their trails on every shot).
  void SetEnds(Color start, Color end) {
    keys.resize(2);
    keys[0] = {0, start};
    keys[1] = {1, end};
  }

  Color Evaluate(float t) const;
  bool operator==(const Gradient&) const = default;
};

}  // namespace engine
