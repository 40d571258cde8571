/*
 * Converts typed values to and from the engine's key-value store, which holds ints, floats and
 * strings. A read first checks the kind stored under the key, then fetches the value and, for
 * date-times and arrays, decodes the text. Failures at either step are logged through ReportOnce
 * and end in the fallback, with the stored value untouched. The writers and parsers share one text
 * format, so a change to one side needs the same change in the other.
 */
#include "game/services/SDKPlayerPrefs.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <optional>

#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"

using engine::DateTime;
using engine::KeyValueStore;
using engine::Log;
using engine::ValueKind;

namespace {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // Text of white space alone gives an empty view; returning here also keeps npos out of the
  // arithmetic below. For " 12 " first is 1 and the last match 2, so the length is 2 - 1 + 1 = 2.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Whole-text signed decimal; surrounding white space and a leading '+' are accepted, as values
// edited by hand carry them.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  text = Trim(text);
  // std::from_chars accepts a minus but no plus. Without this test, dropping the "+" of "+-5"
  // would let it pass as -5.
  if (text.starts_with("+-")) return std::nullopt;
  if (text.starts_with('+')) text.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // std::from_chars stops at the first character it cannot use, so the end check is what rejects
  // "12x". A number too large for T comes back as an error in ec, not as a wrapped value.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  if (EqualsIgnoreCase(text, "True")) return true;
  if (EqualsIgnoreCase(text, "False")) return false;
  return std::nullopt;
}

// Splits on '|' and drops the last piece (the empty one after the final separator).
std::vector<std::string_view> Pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Each piece ends at a bar, and text after the last bar is left out: "3|4|" gives "3" and "4",
  // but "3|4" gives just "3". The views point into text, which must outlive them.
  for (size_t bar; (bar = text.find('|', start)) != std::string_view::npos; start = bar + 1) {
    pieces.push_back(text.substr(start, bar - start));
  }
  return pieces;
}

KeyValueStore& Store() { return KeyValueStore::Instance(); }

const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Int: return "an int";
    case ValueKind::Float: return "a float";
    case ValueKind::String: return "a string";
  }
  return "a value";
}

// A bad stored value is reported once, however often it is read, until the key is written again.
void ReportOnce(std::string_view key, const std::string& report) {
  if (Store().FirstReportOf(key, report)) Log::Error(report);
}

// A key that holds another kind than the caller reads is a bad stored value: it is reported and
// left as it is, and the caller gets its default.
bool HoldsOtherKind(std::string_view key, ValueKind wanted, std::string_view answer) {
  const auto kind = Store().KindOf(key);
  // An absent key has no kind and counts as no mismatch, so the caller goes on to its own handling
  // of absent keys.
  if (!kind || *kind == wanted) return false;
  ReportOnce(key,
             fmt::format("Prefs \"{}\": holds {}, not {}; read as {}", key, KindName(*kind), KindName(wanted), answer));
  return true;
}

// Reads all or nothing: one piece that does not parse empties the whole result, so callers never
// get a shortened array with shifted positions. "1|x|3|" gives an empty array, not 1 and 3.
template <class T, class Parse>
std::vector<T> ReadArray(std::string_view key, Parse parse, const char* what) {
  if (HoldsOtherKind(key, ValueKind::String, "an empty array")) return {};
  // Kept in a local because the pieces are views into it.
  const std::string text = Store().GetString(key);
  std::vector<T> out;
  for (std::string_view piece : Pieces(text)) {
    const auto value = parse(piece);
    if (!value) {
      ReportOnce(key, fmt::format("Prefs \"{}\": \"{}\" in \"{}\" is not {}; read as an empty array", key,
                                  Log::Excerpt(piece), Log::Excerpt(text), what));
      return {};
    }
    out.push_back(*value);
  }
  return out;
}

}  // namespace

bool SDKPlayerPrefs::GetBoolean(std::string_view Prefs, bool _defaultValue) {
  // Storing the default fixes it: a later call with a different default gets the value stored by
  // the first. A key of another kind counts as present and is not overwritten.
  if (!Store().HasKey(Prefs)) Store().SetInt(Prefs, _defaultValue ? 1 : 0);
  if (HoldsOtherKind(Prefs, ValueKind::Int, _defaultValue ? "true" : "false")) return _defaultValue;
  // Any int other than 1, such as 2 or -1, reads as false.
  return Store().GetInt(Prefs) == 1;
}

void SDKPlayerPrefs::SetBoolean(std::string_view Prefs, bool _value) { Store().SetInt(Prefs, _value ? 1 : 0); }

int SDKPlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  if (HoldsOtherKind(key, ValueKind::Int, std::to_string(defaultValue))) return defaultValue;
  return Store().GetInt(key, defaultValue);
}

void SDKPlayerPrefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }

float SDKPlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  if (HoldsOtherKind(key, ValueKind::Float, fmt::format("{}", defaultValue))) return defaultValue;
  return Store().GetFloat(key, defaultValue);
}

void SDKPlayerPrefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }

std::string SDKPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  if (HoldsOtherKind(key, ValueKind::String, fmt::format("\"{}\"", defaultValue))) return std::string(defaultValue);
  return Store().GetString(key, defaultValue);
}

void SDKPlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }

DateTime SDKPlayerPrefs::GetDateTime(std::string_view key, const DateTime& def) {
  if (HoldsOtherKind(key, ValueKind::String, "the default date-time")) return def;
  const std::string text = Store().GetString(key);
  if (text.empty()) return def;
  const auto binary = ParseInteger<int64_t>(text);
  // Two failures meet here: text that is not a 64-bit integer, and an integer FromBinary does not
  // accept. Both leave value empty and are reported alike.
  const auto value = binary ? DateTime::FromBinary(*binary) : std::nullopt;
  if (!value) {
    ReportOnce(key, fmt::format("Prefs \"{}\": \"{}\" is not a stored date-time; read as {}", key, Log::Excerpt(text),
                                def.ToString()));
    return def;
  }
  return *value;
}

void SDKPlayerPrefs::SetDateTime(std::string_view key, const DateTime& val) {
  // Stored as decimal text rather than as an int, because the binary form takes 64 bits and SetInt
  // takes an int.
  Store().SetString(key, std::to_string(val.ToBinary()));
}

void SDKPlayerPrefs::SetBoolArray(std::string_view Prefs, const std::vector<bool>& _value) {
  std::string text;
  // The bar follows every element, the last included, because reading drops whatever comes after
  // the final bar. An empty vector stores empty text.
  for (const bool b : _value) text += b ? "True|" : "False|";
  Store().SetString(Prefs, text);
}

std::vector<bool> SDKPlayerPrefs::GetBoolArray(std::string_view Prefs) {
  return ReadArray<bool>(Prefs, ParseBool, "True or False");
}

void SDKPlayerPrefs::SetIntArray(std::string_view Prefs, std::span<const int> _value) {
  std::string text;
  for (const int v : _value) (text += std::to_string(v)) += '|';
  Store().SetString(Prefs, text);
}

std::vector<int> SDKPlayerPrefs::GetIntArray(std::string_view Prefs) {
  // Parsing as int also bounds the range: an element that does not fit an int makes the read
  // return an empty array.
  return ReadArray<int>(Prefs, ParseInteger<int>, "an integer");
}
