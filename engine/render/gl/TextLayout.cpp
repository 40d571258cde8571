/*
 * Turns UTF-8 text into glyph quads placed in a rectangle. LayoutText decodes the text to code
 * points, cuts them into paragraphs at '\n', has WrapParagraph append Line ranges for each, then
 * walks the ranges to place the quads. Wrapping works in the atlas's bake pixels and placement in
 * canvas units, with fontSize / kBakeSize as the factor between them. The placing loop repeats the
 * steps of Advance, so a change to kerning or to missing glyphs must be made in both, or lines
 * lose their centring.
 */
#include "engine/render/gl/TextLayout.h"

#include <algorithm>

#include "engine/render/gl/FontAtlas.h"

namespace engine {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

struct Line {
  size_t begin = 0, end = 0;  // code point range, trailing spaces excluded
  float width = 0;
};

float Advance(const FontAtlas& font, const std::vector<uint32_t>& cps, size_t begin, size_t end) {
  float x = 0;
  const FontGlyph* previous = nullptr;
  for (size_t i = begin; i < end; ++i) {
    const FontGlyph* g = font.Find(cps[i]);
    // A code point without a glyph takes no width and leaves `previous` alone, so kerning joins
    // the glyphs on either side of it.
    if (!g) continue;
    if (previous) x += font.Kerning(*previous, *g);
    x += g->advance;
    previous = g;
  }
  return x;
}

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t'; }

// Greedy word wrap of one paragraph [begin, end) at `maxWidth` bake pixels (0 or less: no wrapping).
void WrapParagraph(const FontAtlas& font, const std::vector<uint32_t>& cps, size_t begin, size_t end, float maxWidth,
                   std::vector<Line>& lines) {
  size_t lineStart = begin;
  size_t lastFit = begin;  // end of the last word that fitted on this line
  size_t i = begin;
  while (i < end) {
    // Each pass takes the spaces before a word together with the word, so the gap counts towards
    // the width.
    size_t wordEnd = i;
    while (wordEnd < end && IsSpace(cps[wordEnd])) ++wordEnd;
    while (wordEnd < end && !IsSpace(cps[wordEnd])) ++wordEnd;
    const float width = Advance(font, cps, lineStart, wordEnd);
    // With advances of 10 and no kerning, "aa bb" at maxWidth 30 measures 20, then 50: "aa"
    // becomes a line and the next starts at index 3. A line's first word has lastFit == lineStart
    // and is accepted at any width, which also keeps the loop moving.
    if (maxWidth > 0 && width > maxWidth && lastFit > lineStart) {
      lines.push_back({lineStart, lastFit, Advance(font, cps, lineStart, lastFit)});
      lineStart = lastFit;
      while (lineStart < end && IsSpace(cps[lineStart])) ++lineStart;
      lastFit = lineStart;
      i = lineStart;
      continue;
    }
    lastFit = wordEnd;
    i = wordEnd;
  }
  // Runs for an empty paragraph too, so a blank line keeps its height and `lines` gains at least
  // one entry per call.
  size_t trimmed = end;
  while (trimmed > lineStart && IsSpace(cps[trimmed - 1])) --trimmed;
  lines.push_back({lineStart, trimmed, Advance(font, cps, lineStart, trimmed)});
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07u;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= text.size()) {
        ok = false;
        break;
      }
      const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are malformed too.
    static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // The bytes C0 80 decode to 0 with one extra byte, below the minimum 0x80, so they are
    // rejected.
    if (ok && (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      // One replacement stands for the lead byte and the continuation bytes after it: E2 82 41
      // gives U+FFFD, then 'A'.
      out.push_back(kReplacement);
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

float MeasureLine(const FontAtlas& font, const std::vector<uint32_t>& codepoints, float fontSize) {
  return Advance(font, codepoints, 0, codepoints.size()) * (fontSize / FontAtlas::kBakeSize);
}

TextBlock LayoutText(const FontAtlas& font, std::string_view utf8, float fontSize, Rect box) {
  TextBlock block;
  if (fontSize <= 0) return block;
  const std::vector<uint32_t> cps = DecodeUtf8(utf8);
  const float scale = fontSize / FontAtlas::kBakeSize;

  std::vector<Line> lines;
  size_t start = 0;
  // The end of the text closes a paragraph as '\n' does, so "a\n" gives two lines and empty text
  // gives one.
  for (size_t i = 0; i <= cps.size(); ++i)
    if (i == cps.size() || cps[i] == '\n') {
      size_t end = i;
      if (end > start && cps[end - 1] == '\r') --end;
      WrapParagraph(font, cps, start, end, box.width / scale, lines);
      start = i + 1;
    }

  const float lineHeight = font.lineHeight() * scale;
  const float ascent = font.ascent() * scale, descent = font.descent() * scale;
  block.lineCount = static_cast<int>(lines.size());
  // `lines` holds at least one entry here, so size() - 1 cannot wrap round. Three lines with line
  // height 20, ascent 15 and descent -5 give 40 + 15 + 5 = 60.
  block.height = lineHeight * static_cast<float>(lines.size() - 1) + ascent - descent;
  const float top = box.y + box.height * 0.5f + block.height * 0.5f;
  float baseline = top - ascent;
  for (const Line& line : lines) {
    const float width = line.width * scale;
    block.width = std::max(block.width, width);
    // A line wider than the box starts left of it and sticks out equally on both sides.
    float pen = box.x + (box.width - width) * 0.5f;
    const FontGlyph* previous = nullptr;
    for (size_t i = line.begin; i < line.end; ++i) {
      const FontGlyph* g = font.Find(cps[i]);
      if (!g) continue;
      if (previous) pen += font.Kerning(*previous, *g) * scale;
      // A glyph with nothing to draw adds no quad but still moves the pen.
      if (!g->empty())
        block.glyphs.push_back(
            {{pen + g->x0 * scale, baseline + g->y0 * scale, (g->x1 - g->x0) * scale, (g->y1 - g->y0) * scale},
             {g->u0, g->v0},
             {g->u1, g->v1}});
      pen += g->advance * scale;
      previous = g;
    }
    baseline -= lineHeight;
  }
  return block;
}

}  // namespace engine
