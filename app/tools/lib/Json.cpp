/*
 * Turns a JSON value into file text in two passes: Rounded copies it with shortened floats, then
 * Spaced or Tight walks the copy and appends to one string. Rounding has to come first, because
 * the line-length test measures the numbers as they will be printed. Keys and scalars go through
 * dump, which quotes and escapes them. Reading turns open and parse failures into an Error that
 * carries the file's name.
 */
#include "app/tools/lib/Json.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace tools {
namespace {

Json Rounded(const Json& j, JsonStyle style) {
  if (j.is_number_float()) {
    if (style == JsonStyle::Tight) {
      const float f = std::round(j.get<float>() * 10000.0f) / 10000.0f;
      // Widening the float alone would bring its error into the text: 0.1f becomes 0.10000000149
      // as a double. Rounding again in double precision gives the double that prints as 0.1.
      return std::round(static_cast<double>(f) * 10000.0) / 10000.0;
    }
    const double r = std::round(j.get<double>() * 100.0) / 100.0;
    // Negative zero compares equal to 0.0, so -0.004, which rounds to -0.0, comes out as plain
    // 0.0.
    return r == 0.0 ? 0.0 : r;
  }
  if (!j.is_structured()) return j;
  Json out = j.is_array() ? Json::array() : Json::object();
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (j.is_array())
      out.push_back(Rounded(it.value(), style));
    else
      out[it.key()] = Rounded(it.value(), style);
  }
  return out;
}

// --- Spaced ---

std::string Inline(const Json& j) {
  if (j.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + Inline(j[i]);
    return s + "]";
  }
  if (j.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      s += (first ? "" : ", ") + Json(it.key()).dump() + ": " + Inline(it.value());
      first = false;
    }
    return s + "}";
  }
  return j.dump();
}

bool FitsOnALine(const Json& j) {
  if (!j.is_structured()) return true;
  // An object directly inside an object forces a break, while an array between them does not:
  // {"a": {"b": 1}} is refused and {"a": [{"b": 1}]} passes. The length checked below leaves out
  // the indentation and any key in front of the value.
  for (const auto& v : j)
    if (v.is_structured() && !(j.is_object() && v.is_array() && FitsOnALine(v)) &&
        !(j.is_array() && v.is_structured() && FitsOnALine(v)))
      return false;
  return Inline(j).size() <= 110;
}

void Spaced(const Json& j, int indent, bool top, std::string& out) {
  // An empty top-level container still goes inline, as there is nothing to spread over lines.
  if (!(top && j.is_structured() && !j.empty()) && FitsOnALine(j)) {
    out += Inline(j);
    return;
  }
  const std::string pad(static_cast<size_t>(indent + 2), ' ');
  out += j.is_array() ? "[\n" : "{\n";
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    out += first ? "" : ",\n";
    first = false;
    out += pad;
    if (j.is_object()) out += Json(it.key()).dump() + ": ";
    Spaced(it.value(), indent + 2, false, out);
  }
  out += "\n" + std::string(static_cast<size_t>(indent), ' ') + (j.is_array() ? "]" : "}");
}

// --- Tight ---

bool Plain(const Json& j) {
  const auto primitive = [](const Json& v) { return v.is_primitive(); };
  if (j.is_array()) return std::all_of(j.begin(), j.end(), primitive);
  if (j.is_object()) return j.size() <= 2 && std::all_of(j.begin(), j.end(), primitive);
  return true;
}

void Tight(const Json& j, int indent, std::string& out) {
  // Empty arrays and objects count as plain, so the code below has at least one element to write.
  // In an array of number arrays, the outer one spreads and each row stays on one line.
  if (Plain(j)) {
    out += j.dump();
    return;
  }
  const std::string pad(static_cast<size_t>(indent + 1), ' ');
  const bool object = j.is_object();
  out += object ? "{\n" : "[\n";
  size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    out += pad;
    if (object) out += Json(it.key()).dump() + ": ";
    Tight(it.value(), indent + 1, out);
    out += i + 1 < j.size() ? ",\n" : "\n";
  }
  out += std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}

}  // namespace

std::string JsonText(const Json& value, JsonStyle style) {
  const Json rounded = Rounded(value, style);
  std::string out;
  if (style == JsonStyle::Spaced)
    Spaced(rounded, 0, true, out);
  else
    Tight(rounded, 0, out);
  return out + "\n";
}

Json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw Error(file.string() + ": cannot be read");
  try {
    return Json::parse(in);
  } catch (const Json::exception& e) {
    throw Error(file.string() + ": " + e.what());
  }
}

}  // namespace tools
