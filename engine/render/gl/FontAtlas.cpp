/*
 * Bakes a font into a single-channel distance-field atlas and answers glyph and kerning lookups
 * from it. Baking runs in stages: each character the font has is rendered to its own bitmap, the
 * bitmaps are given places on shelves, the atlas height is chosen from the space used, and only
 * then are pixels copied and texture coordinates computed, since those depend on the final height.
 * The parsed font stays alive with the atlas because kerning still reads it after baking.
 */
#include "engine/render/gl/FontAtlas.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine {
namespace {

// What the game's texts need beyond ASCII: Latin-1 letters, typographic punctuation, a few symbols.
std::vector<uint32_t> Charset() {
  std::vector<uint32_t> set;
  for (uint32_t c = 32; c <= 126; ++c) set.push_back(c);
  // 127 to 159 are control codes with nothing to draw, so the range resumes at 160.
  for (uint32_t c = 160; c <= 255; ++c) set.push_back(c);
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                     0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x2715u, 0x25B6u, 0x2665u, 0x221Eu})
    set.push_back(c);
  return set;
}

struct Bitmap {
  FontGlyph glyph;
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  int x = 0, y = 0;  // place in the atlas, top-down
};

}  // namespace

// The parsed info points into `bytes` instead of copying them, so the two live together and
// `bytes` must not change once the font is initialised.
struct FontAtlas::Font {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info{};
  float scale = 1;
};

// Constructor and destructor are defined here, where Font is complete, because the header only
// declares it and unique_ptr needs the full type to delete it.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("cannot read the font file {}", file);
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto atlas = FromBytes(std::move(bytes), error);
  if (!atlas) error = fmt::format("{}: {}", file, error);
  return atlas;
}

std::unique_ptr<FontAtlas> FontAtlas::FromBytes(std::vector<uint8_t> ttf, std::string& error) {
  std::unique_ptr<FontAtlas> atlas(new FontAtlas);
  atlas->_font = std::make_unique<Font>();
  Font& font = *atlas->_font;
  // The bytes move to their final home before parsing, so the pointers stb keeps refer to storage
  // the atlas owns.
  font.bytes = std::move(ttf);
  // Anything under 12 bytes is too short for the font header that stb reads first.
  const int offset = font.bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(font.bytes.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&font.info, font.bytes.data(), offset)) {
    error = "not a TrueType font";
    return nullptr;
  }
  font.scale = stbtt_ScaleForMappingEmToPixels(&font.info, kBakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
  atlas->_ascent = static_cast<float>(ascent) * font.scale;
  atlas->_descent = static_cast<float>(descent) * font.scale;
  atlas->_lineGap = static_cast<float>(gap) * font.scale;

  constexpr unsigned char kOnEdge = 128;
  // One pixel of distance changes the value by 128 / 6, about 21.3, so it falls from 128 on the
  // outline to 0 at the padding's outer edge.
  constexpr float kDistanceScale = 128.0f / kPadding;
  std::vector<Bitmap> bitmaps;
  for (uint32_t cp : Charset()) {
    const int index = stbtt_FindGlyphIndex(&font.info, static_cast<int>(cp));
    // Index 0 means the font lacks the character. Leaving it out lets Find fall back to '?'; a
    // space is kept regardless, for its advance.
    if (index == 0 && cp != ' ') continue;
    Bitmap b;
    b.glyph.codepoint = cp;
    b.glyph.glyphIndex = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font.info, index, &advance, &bearing);
    b.glyph.advance = static_cast<float>(advance) * font.scale;
    int xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&font.info, font.scale, index, kPadding, kOnEdge, kDistanceScale, &b.w, &b.h, &xoff, &yoff);
    if (sdf) {
      b.pixels.assign(sdf, sdf + static_cast<size_t>(b.w) * static_cast<size_t>(b.h));
      stbtt_FreeSDF(sdf, nullptr);
      // stb gives the bitmap's top-left offset from the pen with y down.
      b.glyph.x0 = static_cast<float>(xoff);
      b.glyph.x1 = static_cast<float>(xoff + b.w);
      b.glyph.y1 = static_cast<float>(-yoff);
      // With yoff = -35 and a height of 47, the top is at 35 and the bottom at -12, below the
      // baseline.
      b.glyph.y0 = static_cast<float>(-yoff - b.h);
    } else {
      b.w = b.h = 0;  // a space: advance only
    }
    bitmaps.push_back(std::move(b));
  }
  if (std::none_of(bitmaps.begin(), bitmaps.end(), [](const Bitmap& b) { return b.glyph.codepoint == '?'; })) {
    error = "the font has no '?' glyph to stand in for missing characters";
    return nullptr;
  }

  // Shelf packing, tallest first, one pixel apart so filtering never bleeds between glyphs.
  std::vector<Bitmap*> order;
  // These point into `bitmaps`, which must not grow or be reordered from here on.
  for (Bitmap& b : bitmaps) order.push_back(&b);
  std::stable_sort(order.begin(), order.end(), [](const Bitmap* a, const Bitmap* b) { return a->h > b->h; });
  int x = 1, y = 1, shelf = 0;
  for (Bitmap* b : order) {
    if (b->w == 0) continue;
    // The extra 1 keeps a free column at the right edge: at x = 1000 a glyph 40 wide would need
    // 1041 of 1024, so it opens a new shelf.
    if (x + b->w + 1 > kAtlasWidth) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    b->x = x;
    b->y = y;
    x += b->w + 1;
    shelf = std::max(shelf, b->h);
  }
  // The height is the smallest power of two that holds the last shelf and its border: y = 200 with
  // a shelf of 50 needs 251 and gets 256.
  int height = 1;
  while (height < y + shelf + 1) height *= 2;
  atlas->_width = kAtlasWidth;
  atlas->_height = height;
  atlas->_pixels.assign(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(height), 0);
  const float w = static_cast<float>(kAtlasWidth), h = static_cast<float>(height);
  for (Bitmap& b : bitmaps) {
    for (int row = 0; row < b.h; ++row)
      std::copy_n(b.pixels.begin() + static_cast<ptrdiff_t>(row) * b.w, b.w,
                  atlas->_pixels.begin() + static_cast<ptrdiff_t>(b.y + row) * kAtlasWidth + b.x);
    // The bitmap's top row is atlas row b.y, so the quad's top edge samples v = b.y / height.
    b.glyph.u0 = static_cast<float>(b.x) / w;
    b.glyph.u1 = static_cast<float>(b.x + b.w) / w;
    b.glyph.v1 = static_cast<float>(b.y) / h;
    b.glyph.v0 = static_cast<float>(b.y + b.h) / h;
    atlas->_glyphs.emplace(b.glyph.codepoint, b.glyph);
  }
  return atlas;
}

// The glyph map does not change after baking, so the returned pointer stays valid as long as the
// atlas.
const FontGlyph* FontAtlas::Find(uint32_t codepoint) const {
  auto it = _glyphs.find(codepoint);
  if (it == _glyphs.end()) it = _glyphs.find('?');
  return it == _glyphs.end() ? nullptr : &it->second;
}

float FontAtlas::Kerning(const FontGlyph& left, const FontGlyph& right) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&_font->info, left.glyphIndex, right.glyphIndex)) * _font->scale;
}

}  // namespace engine
