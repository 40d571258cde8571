#pragma once
#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// The win's celebration on the complete label, played each time the game controller shows it: the
// banner springs in over a burst of light, confetti flies from it and falls, and the level gauge of
// the block fills the pip of the level just won. All of it is over well inside the label's 2 s; the
// level flow (its waits, texts and what follows) is the controller's, unchanged.
class LevelCompleteScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> banner;  // springs in
  engine::Ref<engine::RectTransform> burst;   // light behind the banner: grows and fades
  std::vector<engine::Ref<engine::RectTransform>> confetti;  // pieces, in the label's middle at rest
  std::vector<engine::Ref<engine::Image>> cells;  // the gauge's pips, left to right: filled when reached
  std::vector<engine::Ref<engine::Text>> numbers;  // the levels under them
  std::vector<engine::Color> confettiColors;
  float fillDelay = 0.3f;     // the new pip starts filling...
  float fillSeconds = 0.45f;  // ...and is full this much later
  float confettiSeconds = 1.7f;

  // Seconds since the label came up.
  float clock() const { return _clock; }
  // The pip being filled for the level just won (its index in `cells`), -1 before a win.
  int fillingCell() const { return _filling; }

  void OnEnable() override;
  void Update() override;

 private:
  struct Piece {
    engine::Vector2 velocity;
    float spin = 0.0f;  // how its width flutters, per second
  };
  void Animate();

  std::vector<Piece> _pieces;
  float _clock = 0.0f;
  int _filling = -1;
};
