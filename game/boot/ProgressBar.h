#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The boot scene's bar: the image's fill amount (0..1) is the progress; the text is optional.
class ProgressBar : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Text> text;

  // Empties the bar as soon as the boot scene exists, before the loader shows its first step.
  void Awake() override;

  void SetFill(float amount);
  float fill() const;
};
