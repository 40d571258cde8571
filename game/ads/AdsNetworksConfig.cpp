/*
 * Turns JSON text into a checked settings object and back. Parse starts from the struct's defaults
 * and overwrites a field only when its key is present, with Seconds and Names doing the checks and
 * Bad throwing for the first value that fails. Because the result is built in a local object, a
 * throw leaves the caller with no half-read configuration. Keys that Parse does not look up are
 * ignored.
 */
#include "game/ads/AdsNetworksConfig.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using nlohmann::json;

[[noreturn]] void Bad(const std::string& key, const std::string& what) {
  throw std::invalid_argument("\"" + key + "\": expected " + what);
}

// Only an absent key gives the fallback; an explicit null is refused, and so is 25.0, which JSON
// parsing stores as a floating-point number.
int Seconds(const json& doc, const char* key, int fallback) {
  auto it = doc.find(key);
  if (it == doc.end()) return fallback;
  if (!it->is_number_integer()) Bad(key, "a whole number of seconds");
  // Read as 64 bits so that the range test comes before the narrowing: 3000000000 is refused here
  // instead of wrapping in an int.
  const int64_t v = it->get<int64_t>();
  if (v < 0 || v > AdsNetworksConfig::kMaxSeconds)
    Bad(key, "0 to " + std::to_string(AdsNetworksConfig::kMaxSeconds) + " seconds");
  return static_cast<int>(v);
}

std::vector<std::string> Names(const json& doc, const char* key, std::vector<std::string> fallback) {
  auto it = doc.find(key);
  if (it == doc.end()) return fallback;
  if (!it->is_array() || it->size() > AdsNetworksConfig::kMaxListEntries)
    Bad(key, "an array of at most " + std::to_string(AdsNetworksConfig::kMaxListEntries) + " strings");
  // Built from empty, so a present list replaces the defaults whole, and [] gives no names at all.
  std::vector<std::string> out;
  for (const json& v : *it) {
    if (!v.is_string() || v.get_ref<const std::string&>().size() > AdsNetworksConfig::kMaxNameLength)
      Bad(key, "strings of at most " + std::to_string(AdsNetworksConfig::kMaxNameLength) + " characters");
    out.push_back(v.get<std::string>());
  }
  return out;
}

}  // namespace

AdsNetworksConfig AdsNetworksConfig::Parse(const std::string& text) {
  // With exceptions off, malformed text comes back as a discarded value, which the next line turns
  // into the same exception type as the other errors.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw std::invalid_argument("expected a JSON object");
  AdsNetworksConfig c;
  if (auto it = doc.find("indexType"); it != doc.end()) {
    if (!it->is_number_integer() || (it->get<int64_t>() != 0 && it->get<int64_t>() != 1))
      Bad("indexType", "0 (WATER_FALL) or 1 (RANDOM)");
    c.indexType = static_cast<AdsNetworkIndexType>(it->get<int>());
  }
  c.delayToFirstInter = Seconds(doc, "delayToFirstInter", c.delayToFirstInter);
  c.interInterval = Seconds(doc, "interInterval", c.interInterval);
  c.interDelayAfterRewarded = Seconds(doc, "interDelayAfterRewarded", c.interDelayAfterRewarded);
  c.positions = Names(doc, "positions", c.positions);
  c.adNetworks = Names(doc, "adNetworks", c.adNetworks);
  c.logNetwork = Names(doc, "logNetwork", c.logNetwork);
  if (auto it = doc.find("adsNetworksShowRate"); it != doc.end()) {
    if (!it->is_array() || it->size() > kMaxListEntries) Bad("adsNetworksShowRate", "an array of numbers");
    // Without the clear, the numbers would be appended to the default pair: [1] would give 0.5,
    // 0.5, 1.
    c.adsNetworksShowRate.clear();
    for (const json& v : *it) {
      if (!v.is_number()) Bad("adsNetworksShowRate", "an array of numbers");
      c.adsNetworksShowRate.push_back(v.get<double>());
    }
  }
  return c;
}

std::string AdsNetworksConfig::ToJson() const {
  // ordered_json keeps insertion order, where plain json would sort the keys, so the order of
  // these assignments is the order of the output.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["indexType"] = static_cast<int>(indexType);
  doc["delayToFirstInter"] = delayToFirstInter;
  doc["interInterval"] = interInterval;
  doc["interDelayAfterRewarded"] = interDelayAfterRewarded;
  doc["positions"] = positions;
  doc["adNetworks"] = adNetworks;
  doc["adsNetworksShowRate"] = adsNetworksShowRate;
  doc["logNetwork"] = logNetwork;
  return doc.dump();
}
