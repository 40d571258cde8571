#pragma once
#include <algorithm>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {

// A UI rectangle showing a sprite (or plain colour when it has none), tinted by colour. The fill
// amount shows that fraction of the image, from its left edge: progress and health bars.
class Image : public Behaviour {
 public:
  // Resource path of the sprite; empty draws a plain rectangle of the colour.
  std::string sprite;
  Color color = Color::White();
  // Takes touches over its rectangle, so they reach neither what lies below nor the game (see UIEventSystem).
  // Off by default: decoration and labels never swallow shots; panels that should block touches switch it on.
  bool raycastTarget = false;

  float fillAmount() const { return _fillAmount; }
  // Values outside 0..1 are clamped, so callers may pass a raw ratio.
  void SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0f, 1.0f); }

 private:
  float _fillAmount = 1.0f;
};

}  // namespace engine
