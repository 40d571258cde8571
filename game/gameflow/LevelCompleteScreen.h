#pragma once
#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// The win's celebration, each time the game controller shows the complete label: the banner springs
// in over a burst of light, confetti flies from it and falls, and the gauge of the block of levels
// fills the pip of the level just won. It is over well inside the label's 2 s; the level flow (its
// waits, texts and what follows) is the controller's, unchanged.
//
// On an always-shown HUD object that watches the label: the banner and the burst are the label's
// own children (authored in their first pose), the gauge's parts and the confetti are this object's,
// each shown and hidden on its own, so showing the label never wakes a large tree of new objects.
class LevelCompleteScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> label;                     // the controller's complete label
  engine::Ref<engine::RectTransform> banner;                 // springs in from `bannerFrom`
  engine::Ref<engine::Image> burst;                          // light behind the banner: grows and fades
  std::vector<engine::Ref<engine::RectTransform>> confetti;  // pieces, at the banner's middle at rest
  std::vector<engine::Ref<engine::GameObject>> gauge;        // the gauge's track and slots, shown with it
  std::vector<engine::Ref<engine::Image>> cells;             // its pips, left to right: filled when reached
  std::vector<engine::Ref<engine::Text>> numbers;            // the levels under them
  std::vector<engine::Color> confettiColors;
  float bannerFrom = 0.4f;    // the banner's first scale (as authored)
  float fillDelay = 0.3f;     // the new pip starts filling...
  float fillSeconds = 0.45f;  // ...and is full this much later
  float confettiSeconds = 1.7f;

  // Seconds since the label came up; negative while it is hidden.
  float clock() const { return _clock; }
  // The pip being filled for the level just won (its index in `cells`), -1 before a win.
  int fillingCell() const { return _filling; }

  void LateUpdate() override;
  // Hidden with the HUD (the new-gun display hides it): over, and back to the first pose.
  void OnDisable() override;

 private:
  struct Piece {
    engine::Vector2 velocity;
    float spin = 0.0f;  // how its width flutters, per second
  };
  void Begin();
  void End();
  void Advance(float dt);
  void Pose();

  static constexpr size_t kMostPieces = 64;  // pieces beyond these stay hidden
  std::array<Piece, kMostPieces> _pieces{};
  float _clock = -1.0f;
  int _filling = -1;
};
