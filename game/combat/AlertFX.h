#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Image.h"

// The attention pulse on the weapon-menu button: after a random wait of minRand to maxRand seconds the
// icon starts pulsing, and it pulses until the button is pressed (SetNotAlert), which starts a new wait.
class AlertFX : public engine::Behaviour {
 public:
  float minRand = 90.0f;
  float maxRand = 120.0f;
  float randomTimeAlert = 0.0f;           // seconds left before the pulse starts
  engine::Ref<engine::Image> IconButton;  // the icon that pulses
  engine::Vector3 targetScale{1.2f, 1.2f, 1.2f};

  void Start() override;
  void Update() override;

  // The button was pressed: the icon back to its size, no pulse, a new wait.
  void SetNotAlert();

  bool IsAlerting() const { return _iconScale.isActive(); }

 private:
  void StartAlert();
  float NewWait() const;

  engine::Sequence _iconScale;  // the pulse, made on first use
};
