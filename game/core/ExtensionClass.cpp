#include "game/core/ExtensionClass.h"

#include <bit>
#include <cmath>
#include <unordered_map>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

namespace {

// Keys by value, as float equality would have it, but well defined for every float: -0 and +0 share
// an entry, and every NaN shares one (a NaN key could otherwise never be found again and the cache
// would grow on every call).
uint32_t KeyOf(float seconds) {
  if (seconds == 0.0f) return 0;
  if (std::isnan(seconds)) return 0x7fc00000u;
  return std::bit_cast<uint32_t>(seconds);
}

// Node-based maps: references to stored waits stay valid as the maps grow.
std::unordered_map<uint32_t, engine::WaitForSeconds>& CachedWaits() {
  static std::unordered_map<uint32_t, engine::WaitForSeconds> waits;
  return waits;
}

std::unordered_map<uint32_t, engine::WaitForSecondsRealtime>& CachedWaitsRealtime() {
  static std::unordered_map<uint32_t, engine::WaitForSecondsRealtime> waits;
  return waits;
}

}  // namespace

const engine::WaitForSeconds& ExtensionClass::GetWaitForSeconds(float seconds) {
  return CachedWaits().try_emplace(KeyOf(seconds), seconds).first->second;
}

const engine::WaitForSecondsRealtime& ExtensionClass::GetWaitForSecondsRealtime(float seconds) {
  return CachedWaitsRealtime().try_emplace(KeyOf(seconds), seconds).first->second;
}

size_t ExtensionClass::CachedWaitCount() { return CachedWaits().size(); }
size_t ExtensionClass::CachedWaitRealtimeCount() { return CachedWaitsRealtime().size(); }

bool ExtensionClass::RegisteredEnumValues(std::type_index type, std::vector<int64_t>& out) {
  const engine::EnumInfo* info = engine::Registry::FindEnum(type);
  if (!info) {
    engine::Log::ErrorF("GetRandomEnumValue: enumeration {} is not registered", type.name());
    return false;
  }
  for (const auto& value : info->values) out.push_back(value.second);
  return true;
}
