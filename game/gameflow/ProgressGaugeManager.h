#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The HUD's level-progress gauge: a block of cells (five: the levels up to the next boss level),
// those reached filled, each with its level number under it.
class ProgressGaugeManager : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Image>> _gaugeObjects;  // cells, left to right
  std::vector<engine::Ref<engine::Text>> _gaugeTexts;     // their numbers; may be shorter
  engine::Color ColorOn = engine::Color::White();         // number colour of reached cells

  void Start() override;

  // Redraws the gauge for the level in play (Manager::level_number).
  void RefreshUI();
};
