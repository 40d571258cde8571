#include "engine/device/Reachability.h"

#include <atomic>

#include "engine/core/ProcessState.h"
#include "engine/settings/Settings.h"

namespace engine {

namespace {
// -1: no override; else 0 or 1. Outside services may ask from their own threads.
std::atomic<int> gOverride{-1};
StateRegistrar reset(StateScope::Host, "Reachability override", [] { gOverride = -1; });
// "maybe" is reported when the settings load.
const bool gDeclared = (Settings::Declare(Reachability::kSetting, Settings::Kind::Boolean), true);
}  // namespace

bool Reachability::isInternetReachable() {
  const int forced = gOverride.load(std::memory_order_relaxed);
  if (forced >= 0) return forced == 1;
  return Settings::Get(kSetting, true);
}

void Reachability::SetOverride(std::optional<bool> reachable) {
  gOverride.store(reachable ? (*reachable ? 1 : 0) : -1, std::memory_order_relaxed);
}

}  // namespace engine
