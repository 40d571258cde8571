#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class FontAtlas;

// Code points of UTF-8 text; a malformed sequence reads as U+FFFD and decoding goes on after it.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

struct PlacedGlyph {
  Rect quad;      // canvas units, y up
  Vector2 uvMin;  // atlas coordinates at the quad's bottom-left
  Vector2 uvMax;  // and top-right
};

struct TextBlock {
  std::vector<PlacedGlyph> glyphs;
  int lineCount = 0;
  float width = 0;   // the widest line
  float height = 0;  // first line's ascent to last line's descent
};

// Lays a label out in its rectangle the way UI labels here read: lines break at '\n' and wrap at word
// boundaries to the rectangle's width (a word wider than it stays whole), each line centred, the block
// centred vertically. `fontSize` is pixels per em in canvas units.
TextBlock LayoutText(const FontAtlas& font, std::string_view utf8, float fontSize, Rect box);

// Width of one line of text without wrapping, in canvas units.
float MeasureLine(const FontAtlas& font, const std::vector<uint32_t>& codepoints, float fontSize);

}  // namespace engine
