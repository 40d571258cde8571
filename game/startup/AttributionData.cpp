/*
 * Turns AppsFlyer's callback text into analytics parameters and looks single entries up by name.
 */
#include "game/startup/AttributionData.h"

#include "engine/core/Log.h"
#include "platform/attribution/AppsFlyer.h"

namespace attribution_data {

std::optional<std::vector<AnalyticsParameter>> Entries(const std::string& text, const char* logPrefix) {
  std::vector<AnalyticsParameter> entries;
  std::string error;
  const auto map = platform::attribution::AppsFlyer::CallbackStringToDictionary(text, error);
  // The error text alone marks a failure: a parsed text without usable entries gives an empty
  // vector, not nullopt.
  if (!error.empty()) {
    engine::Log::WarningF("AppsFlyer: attribution data refused ({}): {}", error, engine::Log::Excerpt(text));
    return std::nullopt;
  }
  for (const auto& [key, value] : map) {
    if (key.empty()) continue;
    engine::Log::InfoF("{}{} {}", logPrefix, engine::Log::Excerpt(key, 80), engine::Log::Excerpt(value));
    entries.push_back({key, value});
  }
  return entries;
}

// The pointer leads into `entries`, so it holds only while that vector lives unchanged. The
// matching entry must hold a string, as those from Entries do; std::get throws otherwise.
const std::string* Find(const std::vector<AnalyticsParameter>& entries, const std::string& key) {
  for (const auto& entry : entries)
    if (entry.name == key) return &std::get<std::string>(entry.value);
  return nullptr;
}

}  // namespace attribution_data
