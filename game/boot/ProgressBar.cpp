#include "game/boot/ProgressBar.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<ProgressBar>("ProgressBar")
      .Required("image", &ProgressBar::image)
      .Field("text", &ProgressBar::text);
});

}  // namespace

void ProgressBar::Awake() {
  // Reset on creation rather than on first start: the loader's first step runs when it is enabled,
  // before any start, and a reset after it would move the bar backwards.
  SetFill(0.0f);
  if (engine::Text* label = text.Get()) label->text = "0%";
}

void ProgressBar::SetFill(float amount) { image->SetFillAmount(amount); }

float ProgressBar::fill() const { return image->fillAmount(); }
