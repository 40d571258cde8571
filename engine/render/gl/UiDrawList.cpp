/*
 * Turns the UI elements into triangles, grouped into runs that share a kind and a texture. Build
 * empties the lists, walks the elements in drawing order and hands each image and glyph quad to
 * AddQuad, which clips it in pixels, converts it to NDC and appends six vertices. A run is a range
 * of the shared vertex list, so vertices must be appended in step with the last run's count.
 */
#include "engine/render/gl/UiDrawList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/TextLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"

namespace engine {

// On a screen 200 wide, x = 50 becomes 50 * 2 / 200 - 1 = -0.5. Both screen sizes must be
// non-zero, which Build checks before its walk.
NdcRect UiRectToNdc(Rect r, Vector2 screen) {
  const float sx = 2.0f / screen.x, sy = 2.0f / screen.y;
  return {r.x * sx - 1.0f, r.y * sy - 1.0f, (r.x + r.width) * sx - 1.0f, (r.y + r.height) * sy - 1.0f};
}

// Rectangle and texture shrink by the same factor, so the image is cut and not squeezed: width 80
// at 0.25 gives width 20 and u1 = 0.25.
FilledRect HorizontalFill(Rect rect, float fillAmount) {
  const float f = Clamp01(fillAmount);
  rect.width *= f;
  return {rect, f};
}

bool ClipQuad(Rect& quad, Vector2& uvMin, Vector2& uvMax, const Rect& clip) {
  // The size is a divisor below, so an empty quad has to leave here.
  if (quad.width <= 0 || quad.height <= 0) return false;
  const float x0 = std::max(quad.x, clip.x), y0 = std::max(quad.y, clip.y);
  const float x1 = std::min(quad.x + quad.width, clip.x + clip.width);
  const float y1 = std::min(quad.y + quad.height, clip.y + clip.height);
  if (x1 <= x0 || y1 <= y0) return false;
  // These lambdas read the quad and its coordinates by reference, so all new corners are worked
  // out before any is overwritten. A quad from x = 0, 10 wide with u from 0 to 1, clipped at x =
  // 5, starts at u = 0.5.
  auto u = [&](float x) { return uvMin.x + (uvMax.x - uvMin.x) * (x - quad.x) / quad.width; };
  auto v = [&](float y) { return uvMin.y + (uvMax.y - uvMin.y) * (y - quad.y) / quad.height; };
  const Vector2 newMin{u(x0), v(y0)}, newMax{u(x1), v(y1)};
  uvMin = newMin;
  uvMax = newMax;
  quad = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void UiDrawList::AddQuad(UiQuadKind kind, const std::shared_ptr<Texture>& sprite, Rect rect, Vector2 uvMin,
                         Vector2 uvMax, Color c, const Rect* clip, Vector2 screen) {
  if (clip && !ClipQuad(rect, uvMin, uvMax, *clip)) return;
  if (rect.width <= 0 || rect.height <= 0) return;
  // Only the last run may grow: joining an earlier one would change the drawing order.
  if (_runs.empty() || _runs.back().kind != kind || _runs.back().sprite != sprite) {
    UiRun run;
    run.kind = kind;
    run.sprite = sprite;
    run.firstVertex = static_cast<uint32_t>(_vertices.size());
    _runs.push_back(std::move(run));
  }
  const NdcRect r = UiRectToNdc(rect, screen);
  const UiVertex bl{r.x0, r.y0, uvMin.x, uvMin.y, c.r, c.g, c.b, c.a};
  const UiVertex br{r.x1, r.y0, uvMax.x, uvMin.y, c.r, c.g, c.b, c.a};
  const UiVertex tr{r.x1, r.y1, uvMax.x, uvMax.y, c.r, c.g, c.b, c.a};
  const UiVertex tl{r.x0, r.y1, uvMin.x, uvMax.y, c.r, c.g, c.b, c.a};
  _vertices.insert(_vertices.end(), {bl, br, tr, bl, tr, tl});
  _runs.back().vertexCount += 6;
}

void UiDrawList::Build(Vector2 screen, const FontAtlas* font, const SpriteLookup& sprites) {
  _vertices.clear();
  _runs.clear();
  _textsWithoutFont = 0;
  if (screen.x <= 0 || screen.y <= 0) return;

  RectTransformUtility::ForEachInDrawOrder([&](const RectTransformUtility::Visit& visit) {
    GameObject* go = visit.gameObject;
    if (!go->GetComponent<RectTransform>()) return;
    const Rect* clip = visit.clipped ? &visit.clip : nullptr;
    Image* image = go->GetComponent<Image>();
    if (image && image->enabled() && image->color.a > 0 && image->fillAmount() > 0) {
      std::shared_ptr<Texture> tex = image->sprite.empty() || !sprites ? nullptr : sprites(image->sprite);
      const FilledRect fill = HorizontalFill(visit.frame.ScreenRect(), image->fillAmount());
      AddQuad(tex ? UiQuadKind::Sprite : UiQuadKind::Solid, tex, fill.rect, {0, 0}, {fill.u1, 1}, image->color, clip,
              screen);
    }
    Text* text = go->GetComponent<Text>();
    if (text && text->enabled() && !text->text.empty() && text->color.a > 0) {
      // The return ends this element's visit only; its image has already been added.
      if (!font) {
        ++_textsWithoutFont;
        return;
      }
      // Laid out in the element's own units, then carried to the screen with it.
      const TextBlock block = LayoutText(*font, text->text, static_cast<float>(text->fontSize), visit.frame.local);
      for (const PlacedGlyph& g : block.glyphs) {
        // The copy keeps the element's frame and swaps the local rectangle, so each glyph goes to
        // the screen the way its element does.
        UIFrame glyph = visit.frame;
        glyph.local = g.quad;
        AddQuad(UiQuadKind::Glyph, nullptr, glyph.ScreenRect(), g.uvMin, g.uvMax, text->color, clip, screen);
      }
    }
  });
}

}  // namespace engine
