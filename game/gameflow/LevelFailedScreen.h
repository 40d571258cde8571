#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// The fail label's screen, each time the game controller shows it: the banner drops in with a
// shake, and the line under it says why the level was lost ("An enemy reached you", "A rocket hit
// you"), as the controller recorded it. Inside the controller's 2 s wait; the flow is unchanged.
class LevelFailedScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> banner;
  engine::Ref<engine::Text> reason;

  void OnEnable() override;
  void Update() override;

 private:
  void Animate();
  float _clock = 0.0f;
};
