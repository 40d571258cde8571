/*
 * Checks the path from UTF-8 bytes to placed glyphs: decoding, the font atlas, then line layout
 * and measuring. The decoder and the refusal of bad font data are tested without a font. The
 * remaining tests share one atlas, loaded once for the suite, and are skipped when there is none.
 * They check relations such as centring, scaling and order, since exact glyph sizes depend on the
 * installed font.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/TextLayout.h"

using namespace engine;

namespace {

TEST(Utf8Test, DecodesWellFormedTextAndReplacesMalformedSequences) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<uint32_t> expected;
  };
  // Each malformed sequence here becomes one U+FFFD, however many bytes it has, and decoding goes
  // on with the next valid character. A valid one joins its payload bits: C3 A9 gives 3 * 64 +
  // 0x29 = 0xE9. Some literals are split because a hex escape takes in every hex digit after it,
  // so \x80 followed directly by b would read as one longer escape.
  const Case cases[] = {
      {"ascii", "Go!", {'G', 'o', '!'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x80\xA6", {0x2026}},
      {"four bytes", "\xF0\x9F\x8E\x88", {0x1F388}},
      {"stray continuation byte",
       "a\x80"
       "b",
       {'a', 0xFFFD, 'b'}},
      {"truncated at the end", "a\xE2\x80", {'a', 0xFFFD}},
      {"lead byte followed by ascii",
       "\xC3"
       "A",
       {0xFFFD, 'A'}},
      {"overlong slash", "\xC0\xAF", {0xFFFD}},
      {"surrogate half", "\xED\xA0\x80", {0xFFFD}},
      {"beyond unicode", "\xF4\x90\x80\x80", {0xFFFD}},
      {"invalid lead byte",
       "\xFF"
       "x",
       {0xFFFD, 'x'}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.what;
}

class FontTest : public ::testing::Test {
 protected:
  // Loading once spares each test the cost of building the atlas. The raw pointer owns the atlas
  // from here until TearDownTestSuite deletes it; it stays null when the file is missing or does
  // not load.
  static void SetUpTestSuite() {
    std::string error;
    if (std::filesystem::exists(FontAtlas::kDefaultFontFile))
      font = FontAtlas::Load(FontAtlas::kDefaultFontFile, error).release();
  }
  static void TearDownTestSuite() {
    delete font;
    font = nullptr;
  }
  void SetUp() override {
    if (!font) GTEST_SKIP() << "the UI font (fonts-dejavu-core) is not installed";
  }
  // Returns 1e9 for a block without glyphs, so callers need at least one glyph for a meaningful
  // edge. Right mirrors this with -1e9.
  static float Left(const TextBlock& b) {
    float x = 1e9f;
    for (const auto& g : b.glyphs) x = std::min(x, g.quad.x);
    return x;
  }
  static float Right(const TextBlock& b) {
    float x = -1e9f;
    for (const auto& g : b.glyphs) x = std::max(x, g.quad.x + g.quad.width);
    return x;
  }
  static inline FontAtlas* font = nullptr;
};

TEST_F(FontTest, AtlasHoldsEveryGlyphOnceWithoutOverlap) {
  for (uint32_t c = 33; c <= 126; ++c) EXPECT_TRUE(font->Has(c)) << c;
  EXPECT_TRUE(font->Has(0xE9));
  EXPECT_TRUE(font->Has(0x2026));
  EXPECT_GT(font->ascent(), 0);
  EXPECT_LT(font->descent(), 0);
  EXPECT_EQ(font->pixels().size(), static_cast<size_t>(font->width()) * static_cast<size_t>(font->height()));

  // A character outside the atlas draws as '?'.
  ASSERT_NE(font->Find(0x4E2D), nullptr);
  EXPECT_EQ(font->Find(0x4E2D)->codepoint, static_cast<uint32_t>('?'));

  // Every glyph's texels lie inside the atlas, and no two glyphs share any.
  std::vector<const FontGlyph*> glyphs;
  // Characters without ink, such as the space, have no texels to compare and are left out.
  for (uint32_t c = 32; c <= 255; ++c)
    if (font->Has(c) && !font->Find(c)->empty()) glyphs.push_back(font->Find(c));
  // The v coordinates run against the bitmap's rows, so v1 marks the lowest row and v0 the
  // highest. Taking v1 as the origin and v0 - v1 as the height keeps the rectangle positive.
  auto texels = [&](const FontGlyph* g) {
    return Rect{g->u0 * font->width(), g->v1 * font->height(), (g->u1 - g->u0) * font->width(),
                (g->v0 - g->v1) * font->height()};
  };
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Rect a = texels(glyphs[i]);
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.width, font->width() + 1e-3f);
    EXPECT_LE(a.y + a.height, font->height() + 1e-3f);
    // The quad's size in pixels is the bitmap's, so sampling is one texel per pixel at the bake size.
    EXPECT_NEAR(a.width, glyphs[i]->x1 - glyphs[i]->x0, 1e-3f);
    for (size_t j = i + 1; j < glyphs.size(); ++j) {
      const Rect b = texels(glyphs[j]);
      // Rectangles that merely touch along an edge count as apart, since the far edge is
      // exclusive.
      const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << glyphs[i]->codepoint << " overlaps " << glyphs[j]->codepoint;
    }
  }
  // The distance field is inside (> 0.5) at the centre of a solid glyph and outside at its corner.
  const FontGlyph* bar = font->Find('|');
  // The middle of the bar's box falls on its stroke, which would not hold for a letter with a hole
  // in it. 128 is about half of the 8-bit range, the 0.5 named above.
  const int cx = static_cast<int>((bar->u0 + bar->u1) * 0.5f * font->width());
  const int cy = static_cast<int>((bar->v0 + bar->v1) * 0.5f * font->height());
  EXPECT_GT(font->pixels()[static_cast<size_t>(cy * font->width() + cx)], 128);
  const int x0 = static_cast<int>(bar->u0 * font->width()), y0 = static_cast<int>(bar->v1 * font->height());
  EXPECT_LT(font->pixels()[static_cast<size_t>(y0 * font->width() + x0)], 128);
}

TEST(FontAtlasTest, RefusesWhatIsNotAFont) {
  std::string error;
  // Both ways in report failure as a null result with the reason in error; the path version also
  // names the file.
  EXPECT_EQ(FontAtlas::FromBytes({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!', '!'}, error), nullptr);
  EXPECT_EQ(error, "not a TrueType font");
  EXPECT_EQ(FontAtlas::Load("/nonexistent/font.ttf", error), nullptr);
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

TEST_F(FontTest, OneLineIsCentredInItsRectangleAndScalesWithTheFontSize) {
  const Rect box{100, 200, 600, 90};
  const TextBlock small = LayoutText(*font, "Drumlin", 36, box);
  const TextBlock large = LayoutText(*font, "Drumlin", 72, box);
  EXPECT_EQ(small.lineCount, 1);
  ASSERT_EQ(small.glyphs.size(), 7u);
  EXPECT_NEAR(large.width, small.width * 2, 0.01f);
  EXPECT_NEAR((Left(large) + Right(large)) * 0.5f, box.x + box.width * 0.5f, 3.0f) << "centred across";
  // Ink of capitals and lower case sits around the middle of the box.
  float bottom = 1e9f, top = -1e9f;
  for (const auto& g : large.glyphs) bottom = std::min(bottom, g.quad.y), top = std::max(top, g.quad.y + g.quad.height);
  // The allowance is a fifth of the font size, 14.4 units here, because ink is not spread evenly
  // about the middle of a line.
  EXPECT_NEAR((bottom + top) * 0.5f, box.y + box.height * 0.5f, 72 * 0.2f);
  // Pen positions run left to right.
  for (size_t i = 1; i < large.glyphs.size(); ++i) EXPECT_GT(large.glyphs[i].quad.x, large.glyphs[i - 1].quad.x);
}

TEST_F(FontTest, LinesBreakAtNewlinesAndWrapAtWordsToTheRectangle) {
  const Rect narrow{0, 0, 220, 400};
  const TextBlock wrapped = LayoutText(*font, "Watch a video to try this gun", 32, narrow);
  EXPECT_GT(wrapped.lineCount, 1);
  EXPECT_LE(wrapped.width, narrow.width);
  // The measured width must fit the rectangle exactly, but the glyph quads may stick out by up to
  // 4 units on either side.
  EXPECT_GE(Left(wrapped), narrow.x - 4);
  EXPECT_LE(Right(wrapped), narrow.x + narrow.width + 4);

  // The newline makes no glyph, so LEVEL and 12 give 5 + 2 = 7, and index 6 is the last digit.
  // Since y grows upwards, the first line has the larger value.
  const TextBlock forced = LayoutText(*font, "LEVEL\n12", 40, {0, 0, 1000, 400});
  EXPECT_EQ(forced.lineCount, 2);
  EXPECT_EQ(forced.glyphs.size(), 7u);
  EXPECT_GT(forced.glyphs[0].quad.y, forced.glyphs[6].quad.y) << "the second line is below the first";
  // Two lines are one line advance plus the ascent and descent of a single line. The descent is
  // negative, so subtracting it adds to the height, and both terms are scaled from the bake size
  // to 40.
  EXPECT_NEAR(
      forced.height,
      font->lineHeight() * 40 / FontAtlas::kBakeSize + (font->ascent() - font->descent()) * 40 / FontAtlas::kBakeSize,
      0.01f);

  const TextBlock longWord = LayoutText(*font, "Supercalifragilistic", 40, {0, 0, 50, 100});
  EXPECT_EQ(longWord.lineCount, 1) << "a word wider than the box stays whole";
  EXPECT_EQ(LayoutText(*font, "", 40, narrow).glyphs.size(), 0u);
  EXPECT_EQ(LayoutText(*font, "   ", 40, narrow).glyphs.size(), 0u);
  // A font size of zero yields no glyphs, just as empty or blank text does.
  EXPECT_EQ(LayoutText(*font, "x", 0, narrow).glyphs.size(), 0u);
}

TEST_F(FontTest, KerningPullsPairsTogether) {
  const float pair = MeasureLine(*font, {'A', 'V'}, 48);
  // Measured one at a time the letters have no neighbour, so the sum holds no kerning to compare
  // against the pair.
  const float apart = MeasureLine(*font, {'A'}, 48) + MeasureLine(*font, {'V'}, 48);
  EXPECT_LT(pair, apart);
}

}  // namespace
