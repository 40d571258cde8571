#pragma once
// The one JSON writer of the content tools, and the reader for what they take in.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/tools/lib/Tool.h"

namespace tools {

using Json = nlohmann::ordered_json;

// The two looks of the committed files, kept so that regenerating changes no byte.
enum class JsonStyle {
  // Maps and level records: two spaces a level, ", " and ": " inside a line, a value on one line when
  // it holds no object inside an object and fits 110 characters; the file's top level always spreads
  // over lines. Numbers to 2 decimals, no "-0.0".
  Spaced,
  // Figures, bosses and materials: one space a level, arrays of plain values and objects of at most
  // two plain values on one line without spaces. Numbers are the single-precision values the figures
  // are worked out in, rounded to 4 decimals in single precision and printed with at most 4; a value
  // that rounds to zero from below keeps its sign ("-0.0"), as the committed bosses have it.
  Tight,
};

// The text of a file: `value` in `style`, ending with a newline.
std::string JsonText(const Json& value, JsonStyle style);

// Parses a file; an Error names the file and what is wrong with it.
Json ReadJson(const std::filesystem::path& file);

// `read` applied to the parsed file: a field it finds missing or of the wrong type names the file too.
template <class Read>
auto ReadJson(const std::filesystem::path& file, Read read) {
  const Json j = ReadJson(file);
  try {
    return read(j);
  } catch (const Json::exception& e) {
    throw Error(file.string() + ": " + e.what());
  }
}

}  // namespace tools
