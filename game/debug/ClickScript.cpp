/*
 * Turns a command-line click text into a tap on the engine's screen. Parse checks the text's form
 * alone; Queue then checks the clicks against the current screen, converts each through
 * ToScreenPoint and hands it to InputScript.
 */
#include "game/debug/ClickScript.h"

#include <fmt/format.h>

#include <charconv>
#include <system_error>

#include "engine/core/Screen.h"
#include "engine/input/InputScript.h"

namespace {

// A whole number of at least 0 filling the whole text.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  // from_chars takes neither a plus sign nor leading spaces, and a number too large for int sets
  // ec. Comparing end with the text's end refuses trailing characters, as in "12px".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ScriptedClick> ClickScript::Parse(std::string_view text, std::string& error) {
  const size_t comma = text.find(',');
  // Searching from the comma on keeps the length at - comma - 1 from wrapping: in "10,20@5" comma
  // is 2 and at is 5, so y is the 2 characters from index 3.
  const size_t at = text.find('@', comma == std::string_view::npos ? 0 : comma);
  std::optional<int> x, y, frame;
  if (comma != std::string_view::npos && at != std::string_view::npos) {
    x = WholeNumber(text.substr(0, comma));
    y = WholeNumber(text.substr(comma + 1, at - comma - 1));
    frame = WholeNumber(text.substr(at + 1));
  }
  if (!x || !y || !frame) {
    error = fmt::format(
        "--click: expected X,Y@FRAME (whole pixels from the top-left corner, then a frame from 0), "
        "got \"{}\"",
        text);
    return std::nullopt;
  }
  return ScriptedClick{*x, *y, *frame};
}

engine::Vector2 ClickScript::ToScreenPoint(const ScriptedClick& click, engine::Vector2 screenSize) {
  // On a screen 720 pixels high, click 0,0 becomes 0.5, 719.5.
  return {static_cast<float>(click.x) + 0.5f, screenSize.y - (static_cast<float>(click.y) + 0.5f)};
}

bool ClickScript::Queue(const std::vector<ScriptedClick>& clicks, std::string& error) {
  const int width = engine::Screen::width(), height = engine::Screen::height();
  for (const ScriptedClick& c : clicks) {
    if (c.x >= width || c.y >= height) {
      error = fmt::format("--click: {},{}@{} lies off the {} x {} screen", c.x, c.y, c.frame, width, height);
      return false;
    }
  }
  engine::InputScript script;
  const engine::Vector2 size{static_cast<float>(width), static_cast<float>(height)};
  for (const ScriptedClick& c : clicks) script.Tap(c.frame, ToScreenPoint(c, size));
  return true;
}
