#pragma once
#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

class Manager;
class RocketManager;

// Reads a threat before it arrives: the walking figure (and, on boss levels, a rocket homing on the
// player) draws a red edge round the screen that deepens and beats faster as it closes in, and a
// warning mark beside it. The danger is how much of its way to the player's box the nearest threat
// has come since it set out: nothing while it is far, full just before it arrives; it never falls
// back while that threat is coming (a pop's kick may push a figure back a little). Only drawing
// changes; the threats move as they always do.
//
// On a HUD object that covers the screen, with the edge's image on it; `mark` is placed in screen
// pixels (bottom-left anchor).
class DangerCue : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> vignette;      // the red edge, over the whole screen
  engine::Ref<engine::RectTransform> mark;  // the warning sign beside the threat
  float startShare = 0.85f;                 // no danger until the threat is this share of its first distance away...
  float fullShare = 0.5f;                   // ...full danger at this share (a figure's limbs reach the box about then)
  float maxAlpha = 0.65f;                   // the edge's opacity at full danger
  float markAside = 95.0f;                  // the mark's distance to the right of the threat, in pixels
  float markAbove = 40.0f;

  // 0 (none) to 1 (about to arrive), as shown this frame.
  float danger() const { return _danger; }
  // What the danger is read from this frame: a walking figure's spine or a rocket; none when calm.
  const engine::Transform* threat() const { return _threat.Get(); }

  void LateUpdate() override;
  void OnDisable() override;

 private:
  // The first distance of each threat seen, so the danger is its share of the way (maps differ), and
  // the most danger it has shown: a figure sways as it walks, and the cue must not flicker with it.
  struct Seen {
    engine::Ref<engine::Transform> who;
    float firstDistance = 0.0f;
    float most = 0.0f;
  };
  float DangerOf(const engine::Transform& who, float distance);
  void Show(float danger, const engine::Transform* threat, const Manager& manager);
  void Hide();
  RocketManager* Rockets();

  std::array<Seen, 8> _seen;
  engine::Ref<engine::Transform> _threat;
  engine::Ref<RocketManager> _rockets;
  float _danger = 0.0f;
  float _beat = 0.0f;  // the pulse's phase, in beats
};
