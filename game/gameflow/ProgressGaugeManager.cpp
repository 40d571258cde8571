/*
 * Draws how far the level number has come within its block of cells, and numbers each cell with
 * its level. Start draws once; a later level change shows only when RefreshUI runs again. Nothing
 * is counted up between calls: each one works from LevelState::level_number.
 */
#include "game/gameflow/ProgressGaugeManager.h"

#include <string>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/core/LevelState.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<ProgressGaugeManager>("ProgressGaugeManager")
      .Field("_gaugeObjects", &ProgressGaugeManager::_gaugeObjects)
      .Field("_gaugeTexts", &ProgressGaugeManager::_gaugeTexts)
      .Field("ColorOn", &ProgressGaugeManager::ColorOn);
});

}  // namespace

void ProgressGaugeManager::Start() { RefreshUI(); }

void ProgressGaugeManager::RefreshUI() {
  const int n = LevelState::level_number;
  const int cells = static_cast<int>(_gaugeObjects.size());
  // The remainder is the count of reached cells: with five cells, level 7 gives 2 and level 10
  // gives 0, a full block. An empty gauge must skip the modulo, which would divide by zero.
  const int a = cells == 0 ? n : n % cells;
  engine::Log::InfoF("Refresh procress UI {} {} {}", n, cells, a);
  for (int i = 0; i < cells; ++i) {
    engine::Text* text = i < static_cast<int>(_gaugeTexts.size()) ? _gaugeTexts[static_cast<size_t>(i)].Get() : nullptr;
    engine::Image* cell = _gaugeObjects[static_cast<size_t>(i)].Get();
    if (a != 0) {
      // The level in play is cell a - 1 of its block.
      const bool reached = i < a;
      if (text) {
        // n - a is the last level of the block before, so level 7 in five cells numbers them 6 to
        // 10.
        text->text = std::to_string(n + i - a + 1);
        text->color = reached ? ColorOn : engine::Color::White();
      }
      if (cell) {
        cell->gameObject()->SetActive(reached);
        cell->SetFillAmount(reached ? 1.0f : 0.0f);
      }
    } else {
      // The level in play closes its block: every cell reached, the numbers keep their colours.
      if (text) text->text = std::to_string(n + i - cells + 1);
      if (cell) {
        cell->gameObject()->SetActive(true);
        cell->SetFillAmount(1.0f);
      }
    }
  }
}
