/*
 * Plugs the game's sections into the engine's debug overlay while the component is enabled.
 * OnEnable registers a draw callback for each section and keeps the returned ids, by which
 * OnDisable removes them. The services section is made anew on each enable; the others live as
 * long as the component.
 */
#include "game/debug/DeveloperOverlay.h"

#include "engine/content/Registry.h"
#include "engine/overlay/DebugOverlay.h"
#include "game/debug/AdsSection.h"
#include "game/debug/FrameSection.h"
#include "game/debug/LevelSection.h"
#include "game/debug/ServicesSection.h"
#include "game/debug/StoreSection.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<DeveloperOverlay>("DeveloperOverlay"); });
}  // namespace

DeveloperOverlay::DeveloperOverlay()
    : _frame(std::make_unique<FrameSection>()),
      _level(std::make_unique<LevelSection>()),
      _store(std::make_unique<StoreSection>()),
      _ads(std::make_unique<AdsSection>()) {}

// Defined here, where the section types are complete, because unique_ptr needs that to delete
// them.
DeveloperOverlay::~DeveloperOverlay() = default;

void DeveloperOverlay::OnEnable() {
  using engine::DebugOverlay;
  _sections.push_back(DebugOverlay::AddSection("frame", [this] { _frame->Draw(); }));
  _sections.push_back(DebugOverlay::AddSection("level", [this] { _level->Draw(); }));
  _sections.push_back(DebugOverlay::AddSection("ads", [this] { _ads->Draw(); }));
  _services = std::make_unique<ServicesSection>();
  _sections.push_back(DebugOverlay::AddSection("services", [this] { _services->Draw(); }));
  _sections.push_back(DebugOverlay::AddSection("store", [this] { _store->Draw(); }));
  DebugOverlay::SetAvailable(true);
}

void DeveloperOverlay::OnDisable() {
  // The callbacks go before _services is reset, since one of them dereferences it.
  for (int id : _sections) engine::DebugOverlay::RemoveSection(id);
  _sections.clear();
  _services.reset();
  engine::DebugOverlay::SetAvailable(false);
}
