#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// One baked glyph. Positions are pixels at the atlas's bake size, relative to the pen on the baseline,
// y up; the quad includes the distance field's padding.
struct FontGlyph {
  uint32_t codepoint = 0;
  int glyphIndex = 0;
  float advance = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bottom-left and top-right of the quad
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates of the quad's bottom-left and top-right
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The UI font as a signed-distance-field atlas baked from a TrueType file with stb_truetype: one
// channel, 0.5 on the outline, so one bake draws crisply from small labels to large titles. Covers
// printable ASCII, Latin-1 and the punctuation and symbols game texts use; any other character draws as
// '?'. Atlas rows are stored top row first (row 0 is v = 0).
class FontAtlas {
 public:
  static constexpr float kBakeSize = 48.0f;  // pixels per em
  static constexpr int kPadding = 6;         // distance-field reach around each glyph, in pixels
  static constexpr int kAtlasWidth = 1024;

  // The DejaVu Sans of fonts-dejavu-core.
  static constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  // Reads and bakes a font file; nullptr with the reason in `error` when it cannot.
  static std::unique_ptr<FontAtlas> Load(const std::string& file, std::string& error);
  static std::unique_ptr<FontAtlas> FromBytes(std::vector<uint8_t> ttf, std::string& error);
  ~FontAtlas();

  int width() const { return _width; }
  int height() const { return _height; }
  const std::vector<uint8_t>& pixels() const { return _pixels; }

  // The glyph for a character, '?' for one the atlas lacks; null only if the font has neither.
  const FontGlyph* Find(uint32_t codepoint) const;
  bool Has(uint32_t codepoint) const { return _glyphs.count(codepoint) != 0; }
  // Extra advance between two glyphs, in bake-size pixels (negative brings them closer).
  float Kerning(const FontGlyph& left, const FontGlyph& right) const;
  size_t glyphCount() const { return _glyphs.size(); }

  // Vertical metrics at the bake size: ascent above the baseline, descent below it (negative), and the
  // extra gap between lines.
  float ascent() const { return _ascent; }
  float descent() const { return _descent; }
  float lineGap() const { return _lineGap; }
  float lineHeight() const { return _ascent - _descent + _lineGap; }

 private:
  struct Font;
  FontAtlas();

  std::unique_ptr<Font> _font;
  std::unordered_map<uint32_t, FontGlyph> _glyphs;
  std::vector<uint8_t> _pixels;
  int _width = 0, _height = 0;
  float _ascent = 0, _descent = 0, _lineGap = 0;
};

}  // namespace engine
