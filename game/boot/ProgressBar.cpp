#include "game/boot/ProgressBar.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<ProgressBar>("ProgressBar")
      .Field("image", &ProgressBar::image)
      .Field("text", &ProgressBar::text);
});

}  // namespace

void ProgressBar::Awake() {
  // Reset on creation rather than on first start: the loader's first step runs when it is enabled,
  // before any start, and a reset after it would move the bar backwards.
  if (!image) engine::Log::WarningF("ProgressBar \"{}\" has no image to fill", name());
  SetFill(0.0f);
  if (engine::Text* label = text.Get()) label->text = "0%";
}

void ProgressBar::SetFill(float amount) {
  if (engine::Image* bar = image.Get()) bar->SetFillAmount(amount);
}

float ProgressBar::fill() const {
  const engine::Image* bar = image.Get();
  return bar ? bar->fillAmount() : 0.0f;
}
