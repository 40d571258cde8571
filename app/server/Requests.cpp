/*
 * Turns request text into typed values or into a BadRequest carrying the status and message for
 * the client. The body parsers first get a JSON object from ObjectOf, then pull out fields with
 * Text and Integer, and the first failed check ends the parse through DRUMLIN_TAKE. The query and
 * identifier checks work on plain text without JSON. No state is kept between calls.
 */
#include "app/server/Requests.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>

namespace server {
namespace {

using nlohmann::json;

BadRequest Bad(std::string error, int status = 400) { return {status, std::move(error)}; }

// The body as a JSON object, or why not.
std::variant<json, BadRequest> ObjectOf(std::string_view body) {
  // The size is checked before parsing, so an oversized body costs no parse.
  if (body.size() > kMaximumBodyBytes) return Bad("body larger than 65536 bytes", 413);
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) return Bad("body is not JSON");
  if (!j.is_object()) return Bad("body is not a JSON object");
  return j;
}

bool Printable(std::string_view s) {
  // Bytes are compared unsigned, so those from 0x80 up, as in UTF-8 text, pass. As signed chars
  // they could be negative and fail the test.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// A string field: present (or null when `nullable`), at most `maximum` bytes, no control characters.
std::variant<std::optional<std::string>, BadRequest> Text(const json& j, const char* key, size_t maximum,
                                                          bool nullable) {
  auto it = j.find(key);
  if (it == j.end()) return Bad(std::string("missing field \"") + key + "\"");
  // An empty optional comes back only here, so callers that pass nullable as false may dereference
  // the result.
  if (it->is_null() && nullable) return std::optional<std::string>();
  if (!it->is_string())
    return Bad(std::string("field \"") + key + "\" must be a string" + (nullable ? " or null" : ""));
  const auto& s = it->get_ref<const std::string&>();
  if (s.size() > maximum)
    return Bad(std::string("field \"") + key + "\" is longer than " + std::to_string(maximum) + " bytes");
  if (!Printable(s)) return Bad(std::string("field \"") + key + "\" holds control characters");
  return std::optional<std::string>(s);
}

std::variant<int64_t, BadRequest> Integer(const json& j, const char* key, int64_t min, int64_t max) {
  auto it = j.find(key);
  if (it == j.end()) return Bad(std::string("missing field \"") + key + "\"");
  int64_t v = 0;
  // The unsigned case must come first, because is_number_integer is true for unsigned values as
  // well. Reading 9223372036854775808 straight as int64_t would wrap to a negative number, so it
  // is refused before the cast.
  if (it->is_number_unsigned()) {
    const uint64_t u = it->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return Bad(std::string("field \"") + key + "\" is out of range");
    v = static_cast<int64_t>(u);
  } else if (it->is_number_integer()) {
    v = it->get<int64_t>();
  } else {
    // Floating-point numbers end here too, even whole ones such as 5.0.
    return Bad(std::string("field \"") + key + "\" must be an integer");
  }
  if (v < min || v > max)
    return Bad(std::string("field \"") + key + "\" must be from " + std::to_string(min) + " to " + std::to_string(max));
  return v;
}

constexpr int64_t kMaximumPlayerId = std::numeric_limits<int64_t>::max();

}  // namespace

// Declares var with the checked value or returns the BadRequest from the enclosing function. It
// expands to several statements, so it needs a braced block and cannot be the lone body of an if.
#define DRUMLIN_TAKE(var, expr)                                        \
  auto var##Checked = (expr);                                          \
  if (auto* bad = std::get_if<BadRequest>(&var##Checked)) return *bad; \
  auto var = std::move(std::get<0>(var##Checked))

Checked<NewPlayer> ParseRegistration(std::string_view body, const std::string& game) {
  DRUMLIN_TAKE(j, ObjectOf(body));
  NewPlayer p;
  p.game = game;
  DRUMLIN_TAKE(advertisingId, Text(j, "advertisingId", kMaximumTextBytes, true));
  DRUMLIN_TAKE(name, Text(j, "name", kMaximumNameBytes, true));
  p.advertisingId = advertisingId;
  p.name = name;
  struct Field {
    const char* key;
    std::string NewPlayer::*member;
  };
  // Required strings share one rule, so the table pairs each key with the member it fills. A new
  // field of this kind needs only another entry.
  for (const Field f : {Field{"dModel", &NewPlayer::dModel}, Field{"dName", &NewPlayer::dName},
                        Field{"dIdentifier", &NewPlayer::dIdentifier}, Field{"dOs", &NewPlayer::dOs},
                        Field{"dLanguage", &NewPlayer::dLanguage}, Field{"afid", &NewPlayer::afid}}) {
    DRUMLIN_TAKE(v, Text(j, f.key, kMaximumTextBytes, false));
    p.*f.member = *v;
  }
  // The other required strings may be empty; this one may not.
  if (p.dIdentifier.empty()) return Bad("field \"dIdentifier\" is empty");
  DRUMLIN_TAKE(cpus, Integer(j, "dCpuCount", 0, 65536));
  DRUMLIN_TAKE(memory, Integer(j, "dMemory", 0, int64_t{1} << 40));
  p.dCpuCount = cpus;
  p.dMemory = memory;
  return p;
}

Checked<Rename> ParseRename(std::string_view body) {
  DRUMLIN_TAKE(j, ObjectOf(body));
  DRUMLIN_TAKE(id, Integer(j, "playerId", 1, kMaximumPlayerId));
  DRUMLIN_TAKE(name, Text(j, "name", kMaximumNameBytes, false));
  if (name->empty()) return Bad("field \"name\" is empty");
  return Rename{id, *name};
}

Checked<ScoreWrite> ParseScoreWrite(std::string_view body) {
  DRUMLIN_TAKE(j, ObjectOf(body));
  ScoreWrite w;
  DRUMLIN_TAKE(id, Integer(j, "playerId", 1, kMaximumPlayerId));
  DRUMLIN_TAKE(score,
               Integer(j, "score", std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2));
  w.playerId = id;
  w.score = score;
  // Both optional fields treat null like absence and leave the member unset, while a value of the
  // wrong type is still an error.
  if (auto it = j.find("class"); it != j.end() && !it->is_null()) {
    DRUMLIN_TAKE(clazz, Integer(j, "class", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    w.clazz = clazz;
  }
  if (auto it = j.find("metadata"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) return Bad("field \"metadata\" must be a JSON object");
    // The limit applies to this compact text, not to what was sent: { "a": 1 } counts as the 7
    // bytes of {"a":1}.
    std::string text = it->dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kMaximumMetadataBytes) return Bad("field \"metadata\" is larger than 4096 bytes");
    w.metadata = std::move(text);
  }
  return w;
}

#undef DRUMLIN_TAKE

Checked<int64_t> ParseQueryInteger(const std::string& name, const std::string& text, int64_t min, int64_t max) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // from_chars skips no spaces and takes no plus sign, and comparing ptr with end refuses trailing
  // text: "-5" passes, "12x" and " 12" do not.
  if (text.empty() || ec != std::errc() || ptr != end)
    return Bad("query parameter \"" + name + "\" must be a decimal integer");
  if (v < min || v > max)
    return Bad("query parameter \"" + name + "\" must be from " + std::to_string(min) + " to " + std::to_string(max));
  return v;
}

bool IsPackageIdentifier(std::string_view text) {
  if (text.empty() || text.size() > 255) return false;
  int segments = 0;
  size_t start = 0;
  // The bound is inclusive so that a trailing dot is caught: in "a.b." start reaches 4, the size,
  // and the empty segment fails. For "a.b" the last step sets start to 4, past the size of 3, and
  // the loop ends with two segments.
  while (start <= text.size()) {
    size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) dot = text.size();
    const std::string_view seg = text.substr(start, dot - start);
    if (seg.empty() || !std::isalpha(static_cast<unsigned char>(seg[0]))) return false;
    for (unsigned char c : seg)
      if (!std::isalnum(c) && c != '_') return false;
    ++segments;
    start = dot + 1;
  }
  return segments >= 2;
}

// Looser than a package identifier: no dot is needed and a digit may come first, so "42" passes.
bool IsBoardId(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace server
