#pragma once
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

class Balloon;
class Manager;

// The first-tap hint of a fresh install: on the first level, until the player's first shot ever, a
// hand taps at a balloon of the figure in front with "Tap to shoot" below. The first shot stores
// KEY_FIRST_SHOT_DONE and the hint never shows again. It only shows: the level, its rules and what
// a touch does are the same with it (its images take no touches).
//
// On a HUD object that stays active; `hand`, `ripple` and `label` are its children, placed in
// screen pixels (bottom-left anchors in a full-screen rectangle), the hand's pivot at its fingertip.
class TapHint : public engine::Behaviour {
 public:
  static constexpr std::string_view KEY_FIRST_SHOT_DONE = "KEY_FIRST_SHOT_DONE";
  static inline engine::Ref<TapHint> instance;

  engine::Ref<engine::RectTransform> hand;
  engine::Ref<engine::RectTransform> ripple;  // a ring where the finger lands
  engine::Ref<engine::RectTransform> label;   // "Tap to shoot"
  int level = 1;                              // the level it shows on
  float cycleSeconds = 1.1f;                  // one tap of the hand
  float pressPixels = 22.0f;                  // how far the finger moves in to tap
  float labelHeight = 300.0f;                 // the label's height on the screen, in the middle over the gun

  // The game controller's hook on every shot: the first one ends the hint for good.
  static void OnShot();

  bool shown() const { return _shown; }
  bool done() const { return _done; }
  // The balloon the hand points at (none while hidden).
  const Balloon* target() const;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Show(bool show);
  void Place(engine::Vector2 balloon);
  // The balloon to point at: the body balloon of the figure in front, else its first balloon.
  Balloon* PickTarget(const Manager& manager) const;

  engine::Ref<Balloon> _target;
  engine::Ref<engine::Image> _rippleImage;
  bool _done = false;
  bool _shown = false;  // the parts are authored hidden
  float _clock = 0.0f;
};
