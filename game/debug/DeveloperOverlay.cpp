#include "game/debug/DeveloperOverlay.h"

#include "engine/content/Registry.h"
#include "engine/overlay/DebugOverlay.h"
#include "game/debug/FrameSection.h"
#include "game/debug/LevelSection.h"
#include "game/debug/StoreSection.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<DeveloperOverlay>("DeveloperOverlay"); });
}  // namespace

DeveloperOverlay::DeveloperOverlay()
    : _frame(std::make_unique<FrameSection>()),
      _level(std::make_unique<LevelSection>()),
      _store(std::make_unique<StoreSection>()) {}

DeveloperOverlay::~DeveloperOverlay() = default;

void DeveloperOverlay::OnEnable() {
  using engine::DebugOverlay;
  _sections.push_back(DebugOverlay::AddSection("frame", [this] { _frame->Draw(); }));
  _sections.push_back(DebugOverlay::AddSection("level", [this] { _level->Draw(); }));
  _sections.push_back(DebugOverlay::AddSection("store", [this] { _store->Draw(); }));
  DebugOverlay::SetAvailable(true);
}

void DeveloperOverlay::OnDisable() {
  for (int id : _sections) engine::DebugOverlay::RemoveSection(id);
  _sections.clear();
  engine::DebugOverlay::SetAvailable(false);
}
