/*
 * Turns JSON answers into plain structs, or into nothing when a field does not fit. Each parser
 * gets its object from ObjectOf, finds fields with Member and checks them with Integer or Text.
 * Those two pass a missing field on as an empty result, so a parser can read several fields and
 * test them together. Keys that are not looked up are ignored.
 */
#include "game/services/GameServicesRecords.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

using nlohmann::json;

// With exceptions off, bad text parses to a discarded value, which is not an object either; both
// cases come back as JSON null.
json ObjectOf(std::string_view text) {
  json j = json::parse(text, nullptr, false);
  return j.is_object() ? j : json();
}

// The pointer leads into j and is valid only as long as j is. A key holding JSON null still gives
// a pointer, which is how callers tell it from a missing key.
const json* Member(const json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

std::optional<int64_t> Integer(const json* v, int64_t min, int64_t max) {
  if (!v) return std::nullopt;
  // The library stores parsed non-negative integers as unsigned, so they are compared before the
  // cast could wrap: 3000000000 is refused against kIntMax, 2147483647. This branch skips min,
  // which holds because every min passed here is negative. A number such as 5.0 is a float and is
  // refused below.
  if (v->is_number_unsigned()) {
    const uint64_t u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(max)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (!v->is_number_integer()) return std::nullopt;
  const int64_t i = v->get<int64_t>();
  if (i < min || i > max) return std::nullopt;
  return i;
}

std::optional<std::string> Text(const json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

constexpr int64_t kIntMin = std::numeric_limits<int>::min();
constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();

}  // namespace

std::optional<PlayerRegistration> ParsePlayerRegistration(std::string_view text) {
  const json j = ObjectOf(text);
  if (!j.is_object()) return std::nullopt;
  const auto id = Integer(Member(j, "playerId"), kIntMin, kIntMax);
  const auto deviceId = Text(Member(j, "deviceId"));
  const auto name = Text(Member(j, "name"));
  if (!id || !deviceId || !name) return std::nullopt;
  return PlayerRegistration{static_cast<int>(*id), *deviceId, *name};
}

std::optional<LeaderboardResponse> ParseLeaderboardResponse(std::string_view text) {
  const json j = ObjectOf(text);
  if (!j.is_object()) return std::nullopt;
  LeaderboardResponse r;
  const auto status = Text(Member(j, "status"));
  const json* items = Member(j, "items");
  if (!status || !items || !items->is_array()) return std::nullopt;
  r.status = *status;
  for (const json& e : *items) {
    // One bad item refuses the whole answer, so a caller never gets a shortened list.
    if (!e.is_object()) return std::nullopt;
    LeaderboardItem item;
    const auto playerId = Integer(Member(e, "playerId"), kIntMin, kIntMax);
    const auto name = Text(Member(e, "name"));
    const auto avatar = Text(Member(e, "avatarUrl"));
    const auto score = Integer(Member(e, "score"), kLongMin, kLongMax);
    const auto rank = Integer(Member(e, "rank"), kIntMin, kIntMax);
    const auto country = Text(Member(e, "countryCode"));
    const json* clazz = Member(e, "clazz");
    const json* metadata = Member(e, "metadata");
    if (!playerId || !name || !avatar || !score || !rank || !country) return std::nullopt;
    // Missing or null leaves the class unset, but a value of the wrong type refuses the answer.
    if (clazz && !clazz->is_null()) {
      const auto c = Integer(clazz, kIntMin, kIntMax);
      if (!c) return std::nullopt;
      item.clazz = static_cast<int>(*c);
    }
    if (metadata && !metadata->is_null()) {
      if (!metadata->is_object()) return std::nullopt;
      // This json type sorts its keys, so {"b":1,"a":2} is kept as {"a":2,"b":1}. Without metadata
      // the field stays "{}".
      item.metadata = metadata->dump(-1, ' ', false, json::error_handler_t::replace);
    }
    item.playerId = *playerId;
    item.name = *name;
    item.avatarUrl = *avatar;
    item.score = *score;
    item.rank = static_cast<int>(*rank);
    item.countryCode = *country;
    r.items.push_back(std::move(item));
  }
  return r;
}

std::optional<PeriodicallyLeaderboardInfo> ParsePeriodicallyLeaderboardInfo(std::string_view text) {
  const json j = ObjectOf(text);
  if (!j.is_object()) return std::nullopt;
  PeriodicallyLeaderboardInfo info;
  const json* remain = Member(j, "remainSeconds");
  if (remain && !remain->is_null()) {
    info.remainSeconds = Integer(remain, kLongMin, kLongMax);
    // Empty here means a present value that is not a fitting integer; "{}" as the whole answer
    // succeeds with no seconds set.
    if (!info.remainSeconds) return std::nullopt;
  }
  return info;
}
