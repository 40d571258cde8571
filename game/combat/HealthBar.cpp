/*
 * Keeps a whole-number value and maximum and redraws the fill from them: fill amount, gradient
 * tint and sprite. The setters store first and draw second, because the drawing reads the stored
 * pair.
 */
#include "game/combat/HealthBar.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<HealthBar>("HealthBar")
      .Field("gradient", &HealthBar::gradient)
      .Required("fill", &HealthBar::fill)
      .Field("fillColorSprites", &HealthBar::fillColorSprites);
});

constexpr int kResetHealth = 60;
constexpr size_t kFullSprite = 0;
constexpr size_t kDamagedSprite = 1;
constexpr size_t kCriticalSprite = 2;

}  // namespace

float HealthBar::normalizedValue() const {
  // A maximum of 0 answers 0, an empty bar, instead of dividing by zero.
  return _maxValue > 0 ? static_cast<float>(_value) / static_cast<float>(_maxValue) : 0.0f;
}

void HealthBar::SetMaxHealth(int health) {
  _maxValue = std::max(health, 0);
  _value = _maxValue;
  DrawFill();
  fill->color = gradient.Evaluate(1.0f);
  SetFillSprite(kFullSprite);
}

void HealthBar::SetHealth(int health) {
  _value = std::clamp(health, 0, _maxValue);
  DrawFill();
  fill->color = gradient.Evaluate(normalizedValue());
  const float v = static_cast<float>(_value);
  const float max = static_cast<float>(_maxValue);
  // The thirds are taken in floats: a maximum of 10 gives limits of about 3.3 and 6.7, so 3 is
  // critical and 4 to 6 are damaged.
  if (v < max / 3.0f)
    SetFillSprite(kCriticalSprite);
  else if (v < max * 2.0f / 3.0f)
    SetFillSprite(kDamagedSprite);
}

void HealthBar::HealthReset() {
  SetHealth(kResetHealth);
  // Comes second because it sets maximum and value together: the call above is still clamped to
  // the old maximum, and this one settles the pair at 60 of 60.
  SetMaxHealth(kResetHealth);
}

void HealthBar::DrawFill() { fill->SetFillAmount(normalizedValue()); }

void HealthBar::SetFillSprite(size_t index) {
  engine::Image* image = fill.Get();
  if (index >= fillColorSprites.size()) {
    engine::Log::ErrorF("HealthBar \"{}\" needs three fill sprites, has {}", name(), fillColorSprites.size());
    return;
  }
  image->sprite = fillColorSprites[index];
}
