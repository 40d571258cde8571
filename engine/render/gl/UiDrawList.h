#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class FontAtlas;
class Texture;

// A screen rectangle (pixels, origin bottom-left) in normalised device coordinates (-1..1, y up):
// left, bottom, right, top.
struct NdcRect {
  float x0, y0, x1, y1;
  bool operator==(const NdcRect&) const = default;
};
NdcRect UiRectToNdc(Rect rect, Vector2 screenSize);

// The part of an image a fill amount shows, from its left edge: the rectangle and its texture span.
struct FilledRect {
  Rect rect;
  float u1;  // texture u at the right edge (u0 is 0)
};
FilledRect HorizontalFill(Rect rect, float fillAmount);

// Cuts a textured quad down to a clip rectangle, moving its texture coordinates with its edges. False
// when nothing of it is left.
bool ClipQuad(Rect& quad, Vector2& uvMin, Vector2& uvMax, const Rect& clip);

enum class UiQuadKind : unsigned char { Solid, Sprite, Glyph };

struct UiVertex {
  float x, y;  // NDC
  float u, v;
  float r, g, b, a;
};
static_assert(sizeof(UiVertex) == 8 * sizeof(float));

// A run of quads drawn with one texture: a sprite, the font atlas (Glyph) or none (Solid).
struct UiRun {
  UiQuadKind kind = UiQuadKind::Solid;
  std::shared_ptr<Texture> sprite;
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;  // six per quad
};

// Everything the UI shows this frame, as triangles in NDC in the UI's drawing order
// (RectTransformUtility::ForEachInDrawOrder, the same walk and geometry that hit testing uses), an
// element's image before its text, clipped where a page view clips. Texts are laid out in the element's
// own units and scale with it. Fully transparent and empty elements add nothing.
class UiDrawList {
 public:
  // Resolves an image's sprite path to a texture, or null to draw the plain colour.
  using SpriteLookup = std::function<std::shared_ptr<Texture>(const std::string&)>;

  void Build(Vector2 screenSize, const FontAtlas* font, const SpriteLookup& sprites);

  const std::vector<UiVertex>& vertices() const { return _vertices; }
  const std::vector<UiRun>& runs() const { return _runs; }
  // Texts skipped because there was no font.
  int textsWithoutFont() const { return _textsWithoutFont; }

 private:
  void AddQuad(UiQuadKind kind, const std::shared_ptr<Texture>& sprite, Rect screenRect, Vector2 uvMin, Vector2 uvMax,
               Color c, const Rect* clip, Vector2 screenSize);

  std::vector<UiVertex> _vertices;
  std::vector<UiRun> _runs;
  int _textsWithoutFont = 0;
};

}  // namespace engine
