#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Gradient.h"
#include "engine/ui/Image.h"

// A health bar of whole numbers: a slider whose fill image shows value / maximum, tinted along
// `gradient` and switching to the damaged and critical sprites below two thirds and one third. The
// boss carries one; the HUD carries the boss-level one.
class HealthBar : public engine::Behaviour {
 public:
  engine::Gradient gradient;                  // fill colour over the normalised value 0..1
  engine::Ref<engine::Image> fill;            // the slider's fill
  std::vector<std::string> fillColorSprites;  // full, damaged, critical

  // Maximum = value = health: a full bar.
  void SetMaxHealth(int health);
  void SetHealth(int health);
  // A full bar of 60.
  void HealthReset();

  int value() const { return _value; }
  int maxValue() const { return _maxValue; }
  float normalizedValue() const;

 private:
  void SetFillSprite(size_t index);
  void DrawFill();

  // The slider's state. A slider keeps its value inside 0..maximum.
  int _value = 0;
  int _maxValue = 1;
};
