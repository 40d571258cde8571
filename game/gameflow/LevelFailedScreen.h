#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/LossReason.h"

// The fail label's screen, each time the game controller shows it: the banner drops in and shakes
// its head, and the line under it says why the level was lost ("An enemy reached you", "A rocket hit
// you"), as the controller recorded it. Inside the controller's 2 s wait; the flow is unchanged.
//
// On an always-shown HUD object that watches the label; the banner and the line are the label's.
class LevelFailedScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> label;  // the controller's fail label
  engine::Ref<engine::RectTransform> banner;
  engine::Ref<engine::Text> reason;

  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Pose();
  float _clock = -1.0f;  // seconds since the label came up; negative while it is hidden
  bool _said = false;
  LossReason _saying = LossReason::EnemyReachedYou;
};
