// drumlin-adgen: writes the house-ad art, the ads Drumlin shows for itself.
//
//   drumlin-adgen RESOURCES_DIR
//
// Under RESOURCES_DIR/Textures/Ads: the full-screen posters (Interstitial, Rewarded; portrait
// 720 x 1280), the banner strip (Banner, 1024 x 128), the creatives of the in-level surfaces (the
// rocket's trailing banner, the floating balloon's badge, two billboards) and the placeholder a
// surface shows before it is filled. Materials/Ads holds the materials of the surfaces and of the
// rocket, balloon and billboard they hang on; Ads/HouseCampaign.json is the in-game ad network's
// campaign: which creative fits which surface format. Letters come from a stroke font of our own,
// shapes from signed distances; the output is the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/tools/lib/Image.h"
#include "app/tools/lib/Json.h"
#include "app/tools/lib/Objects.h"
#include "app/tools/lib/Tool.h"

using namespace tools;

namespace {

// --- Lettering ------------------------------------------------------------------------------------

// A glyph: strokes through points on a grid 6 units tall (y down), drawn as round-ended lines, and
// its width in those units.
struct Point {
  float x, y;
};
struct Glyph {
  char c;
  float width;
  std::vector<std::vector<Point>> strokes;
};

const std::vector<Glyph>& Font() {
  static const std::vector<Glyph> font = {
      {'A', 4, {{{0, 6}, {2, 0}, {4, 6}}, {{0.7f, 4}, {3.3f, 4}}}},
      {'B',
       4,
       {{{0, 3}, {0, 0}, {2.6f, 0}, {3.6f, 0.8f}, {3.6f, 2.2f}, {2.6f, 3}, {0, 3}},
        {{2.6f, 3}, {4, 3.9f}, {4, 5.1f}, {3, 6}, {0, 6}, {0, 3}}}},
      {'C', 4, {{{4, 0.9f}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5.1f}}}},
      {'D', 4, {{{0, 0}, {2.3f, 0}, {4, 1.7f}, {4, 4.3f}, {2.3f, 6}, {0, 6}, {0, 0}}}},
      {'E', 3.6f, {{{3.6f, 0}, {0, 0}, {0, 6}, {3.6f, 6}}, {{0, 3}, {2.8f, 3}}}},
      {'F', 3.6f, {{{3.6f, 0}, {0, 0}, {0, 6}}, {{0, 3}, {2.8f, 3}}}},
      {'G', 4, {{{4, 0.9f}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.3f}, {2.2f, 3.3f}}}},
      {'H', 4, {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
      {'I', 0, {{{0, 0}, {0, 6}}}},
      {'J', 3.6f, {{{3.6f, 0}, {3.6f, 5}, {2.6f, 6}, {1, 6}, {0, 5}}}},
      {'K', 4, {{{0, 0}, {0, 6}}, {{4, 0}, {0, 3.7f}}, {{1.4f, 2.7f}, {4, 6}}}},
      {'L', 3.6f, {{{0, 0}, {0, 6}, {3.6f, 6}}}},
      {'M', 4.6f, {{{0, 6}, {0, 0}, {2.3f, 3.6f}, {4.6f, 0}, {4.6f, 6}}}},
      {'N', 4, {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
      {'O', 4, {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
      {'P', 4, {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.2f}, {3, 3.2f}, {0, 3.2f}}}},
      {'R', 4, {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.2f}, {3, 3.2f}, {0, 3.2f}}, {{2.1f, 3.2f}, {4, 6}}}},
      {'S',
       4,
       {{{4, 0.9f}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5.1f}}}},
      {'T', 4, {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
      {'U', 4, {{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}}},
      {'V', 4, {{{0, 0}, {2, 6}, {4, 0}}}},
      {'W', 5.4f, {{{0, 0}, {1.3f, 6}, {2.7f, 1.8f}, {4.1f, 6}, {5.4f, 0}}}},
      {'Y', 4, {{{0, 0}, {2, 3}, {4, 0}}, {{2, 3}, {2, 6}}}},
      {'!', 0, {{{0, 0}, {0, 3.9f}}, {{0, 6}}}},
  };
  return font;
}

const Glyph* Find(char c) {
  for (const Glyph& g : Font())
    if (g.c == c) return &g;
  return nullptr;
}

constexpr float kLetterGap = 1.5f;  // between glyphs, in grid units; the stroke's round ends sit in it
constexpr float kSpace = 4.0f;

// The strokes of a line of text as segments in pixels.
struct Seg {
  float ax, ay, bx, by;
};

struct Text {
  std::vector<Seg> segs;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;  // bounds of the stroke centres
  float stroke = 0;
  float Distance(float x, float y) const {
    float d = 1e9f;
    for (const Seg& s : segs) d = std::min(d, Segment(x, y, s.ax, s.ay, s.bx, s.by, stroke));
    return d;
  }
};

float Advance(std::string_view text) {
  float w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      w += kSpace;
      continue;
    }
    const Glyph* g = Find(text[i]);
    w += g ? g->width : 0;
    if (i + 1 < text.size()) w += kLetterGap;
  }
  return w;
}

// `text` in capitals centred on (cx, cy), its capitals `height` pixels tall (stroke centres), the
// stroke `weight` grid units thick. A character the font lacks is a fault of this tool: it stops.
Text Lettering(std::string_view text, float cx, float cy, float height, float weight = 1.1f) {
  Text t;
  const float unit = height / 6;
  t.stroke = weight * unit / 2;
  float x = cx - Advance(text) * unit / 2;
  const float top = cy - height / 2;
  for (char c : text) {
    if (c == ' ') {
      x += (kSpace - kLetterGap) * unit;
      continue;
    }
    const Glyph* g = Find(c);
    if (!g) throw Error(std::string("adgen: the stroke font has no '") + c + "'");
    for (const auto& stroke : g->strokes) {
      for (size_t i = 0; i < stroke.size(); ++i) {
        const Point a = stroke[i], b = stroke[i + 1 < stroke.size() ? i + 1 : i];
        if (stroke.size() > 1 && i + 1 == stroke.size()) break;
        t.segs.push_back({x + a.x * unit, top + a.y * unit, x + b.x * unit, top + b.y * unit});
      }
    }
    x += (g->width + kLetterGap) * unit;
  }
  for (const Seg& s : t.segs) {
    t.x0 = std::min({t.x0, s.ax, s.bx}), t.x1 = std::max({t.x1, s.ax, s.bx});
    t.y0 = std::min({t.y0, s.ay, s.by}), t.y1 = std::max({t.y1, s.ay, s.by});
  }
  return t;
}

// Paints `sdf` over its box grown by `margin` pixels.
void PaintAround(Image& im, const Text& t, float grow, Color c, float dx = 0, float dy = 0) {
  const float m = t.stroke + grow + 2;
  im.Paint([&](float x, float y) { return t.Distance(x - dx, y - dy) - grow; }, c, static_cast<int>(t.x0 - m + dx),
           static_cast<int>(t.y0 - m + dy), static_cast<int>(t.x1 + m + dx) + 1, static_cast<int>(t.y1 + m + dy) + 1);
}

// The largest capital height up to `height` at which `text` spans at most `width` pixels.
float Fit(std::string_view text, float height, float width, float weight) {
  if (width <= 0) return height;
  const float units = Advance(text) + weight * 1.6f;  // the strokes' round ends and the outline
  return std::min(height, width / units * 6);
}

// A word as a sign painter does it: a drop shadow, a dark outline and the face.
void Word(Image& im, std::string_view text, float cx, float cy, float height, Color face, Color outline,
          float weight = 1.1f, float outlineWidth = -1, float maxWidth = 0) {
  height = Fit(text, height, maxWidth, weight);
  const Text t = Lettering(text, cx, cy, height, weight);
  const float ow = outlineWidth >= 0 ? outlineWidth : std::max(2.f, height * 0.07f);
  if (ow > 0) {
    PaintAround(im, t, ow, Hex(0x000000, 0.28f), 0, height * 0.06f);
    PaintAround(im, t, ow, outline);
  }
  PaintAround(im, t, 0, face);
}

// The title: yellow capitals with a lighter top half, a navy outline and a shadow.
void Title(Image& im, std::string_view text, float cx, float cy, float height, float maxWidth = 0) {
  height = Fit(text, height, maxWidth, 1.3f);
  const Text t = Lettering(text, cx, cy, height, 1.3f);
  const float ow = height * 0.09f;
  PaintAround(im, t, ow, Hex(0x000000, 0.3f), 0, height * 0.08f);
  PaintAround(im, t, ow, Hex(0x1a1446));
  const float m = t.stroke + 2;
  im.Shade([&](float x, float y) { return t.Distance(x, y); },
           [&](float, float y) { return y < cy - height * 0.05f ? Hex(0xffe45c) : Hex(0xffb81f); },
           static_cast<int>(t.x0 - m), static_cast<int>(t.y0 - m), static_cast<int>(t.x1 + m) + 1,
           static_cast<int>(t.y1 + m) + 1);
}

// --- Shapes ---------------------------------------------------------------------------------------

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float u = (x - cx) / rx, v = (y - cy) / ry;
  return (std::sqrt(u * u + v * v) - 1) * std::min(rx, ry);
}

Color Scale(Color c, float k) { return {std::min(1.f, c.r * k), std::min(1.f, c.g * k), std::min(1.f, c.b * k), c.a}; }

// A vertical gradient through colour stops (position 0..1 down the image).
struct Stop {
  float at;
  uint32_t rgb;
};
void Gradient(Image& im, std::initializer_list<Stop> stops, int y0 = 0, int y1 = -1) {
  if (y1 < 0) y1 = im.height();
  const std::vector<Stop> s(stops);
  for (int y = y0; y < y1; ++y) {
    const float t = (y + 0.5f - y0) / static_cast<float>(y1 - y0);
    size_t i = 0;
    while (i + 2 < s.size() && t > s[i + 1].at) ++i;
    const float k = std::clamp((t - s[i].at) / (s[i + 1].at - s[i].at), 0.f, 1.f);
    const Color c = Mix(Hex(s[i].rgb), Hex(s[i + 1].rgb), k * k * (3 - 2 * k));
    for (int x = 0; x < im.width(); ++x) im.at(x, y) = c;
  }
}

// A party balloon: lit from the upper left, a shine, a knot; its string is drawn by the caller.
void Balloon(Image& im, float cx, float cy, float r, uint32_t rgb) {
  const float rx = r, ry = r * 1.18f;
  const Color base = Hex(rgb);
  const int x0 = static_cast<int>(cx - rx - 3), x1 = static_cast<int>(cx + rx + 4);
  const int y0 = static_cast<int>(cy - ry - 3), y1 = static_cast<int>(cy + ry + r * 0.35f + 4);
  // The knot.
  im.Paint(
      [=](float x, float y) {
        const float top = cy + ry - r * 0.05f, h = r * 0.2f;
        return std::max({std::fabs(x - cx) - (y - top) * 0.55f - r * 0.02f, top - y, y - (top + h)});
      },
      Scale(base, 0.7f), x0, y0, x1, y1);
  im.Shade([=](float x, float y) { return Ellipse(x, y, cx, cy, rx, ry); },
           [=](float x, float y) {
             const float u = (x - cx) / rx, v = (y - cy) / ry;
             const float nz = std::sqrt(std::max(0.f, 1 - u * u - v * v));
             const float light = std::max(0.f, -0.45f * u - 0.5f * v + 0.74f * nz);
             return Scale(base, 0.55f + 0.6f * light);
           },
           x0, y0, x1, y1);
  im.Paint([=](float x, float y) { return Ellipse(x, y, cx - rx * 0.38f, cy - ry * 0.42f, rx * 0.17f, ry * 0.24f); },
           Hex(0xffffff, 0.8f), x0, y0, x1, y1);
}

void Line(Image& im, float ax, float ay, float bx, float by, float r, Color c) {
  const int pad = static_cast<int>(r) + 3;
  im.Paint([=](float x, float y) { return Segment(x, y, ax, ay, bx, by, r); }, c,
           static_cast<int>(std::min(ax, bx)) - pad, static_cast<int>(std::min(ay, by)) - pad,
           static_cast<int>(std::max(ax, bx)) + pad, static_cast<int>(std::max(ay, by)) + pad);
}

void Box(Image& im, float cx, float cy, float hw, float hh, float r, Color c) {
  im.Paint([=](float x, float y) { return RoundRect(x - cx, y - cy, hw, hh, r); }, c, static_cast<int>(cx - hw) - 2,
           static_cast<int>(cy - hh) - 2, static_cast<int>(cx + hw) + 3, static_cast<int>(cy + hh) + 3);
}

void Disc(Image& im, float cx, float cy, float r, Color c) {
  im.Paint([=](float x, float y) { return Circle(x, y, cx, cy, r); }, c, static_cast<int>(cx - r) - 2,
           static_cast<int>(cy - r) - 2, static_cast<int>(cx + r) + 3, static_cast<int>(cy + r) + 3);
}

// A block figure as the game draws its enemies: a body, a square head with a smile and a cap, arms
// and legs, `u` pixels to a unit (the head is 1.2 units wide).
struct Figure {
  float cx, top, u;
  uint32_t body = 0xe07aa8, cap = 0x2e9e4f;
  // Where balloons are tied: head, body, hands and feet.
  Point Head() const { return {cx, top}; }
  Point Hand(int side) const { return {cx + side * 1.55f * u, top + 2.6f * u}; }
  Point Foot(int side) const { return {cx + side * 0.55f * u, top + 6.6f * u}; }
  Point Chest() const { return {cx, top + 2.2f * u}; }
};

void DrawFigure(Image& im, const Figure& f) {
  const float u = f.u, cx = f.cx, t = f.top;
  const Color body = Hex(f.body), dark = Scale(Hex(f.body), 0.8f);
  // Legs, arms, body, head.
  for (int s : {-1, 1}) Box(im, cx + s * 0.5f * u, t + 5.2f * u, 0.36f * u, 1.45f * u, 0.12f * u, dark);
  for (int s : {-1, 1}) {
    const float ax = cx + s * 1.15f * u;
    Box(im, ax + s * 0.12f * u, t + 2.7f * u, 0.26f * u, 1.05f * u, 0.12f * u, dark);
  }
  Box(im, cx, t + 2.75f * u, 0.95f * u, 1.25f * u, 0.15f * u, body);
  Box(im, cx, t + 0.95f * u, 0.62f * u, 0.62f * u, 0.1f * u, Hex(0xf3c9a0));
  // The face: two eyes and a smile.
  for (int s : {-1, 1}) Disc(im, cx + s * 0.22f * u, t + 0.88f * u, 0.07f * u, Hex(0x2a1a10));
  im.Paint(
      [=](float x, float y) {
        const float ring = std::fabs(Circle(x, y, cx, t + 0.95f * u, 0.28f * u)) - 0.04f * u;
        return std::max(ring, t + 1.05f * u - y);
      },
      Hex(0x2a1a10), static_cast<int>(cx - u), static_cast<int>(t), static_cast<int>(cx + u),
      static_cast<int>(t + 2 * u));
  // The cap.
  im.Paint(
      [=](float x, float y) {
        return std::max(Ellipse(x, y, cx, t + 0.42f * u, 0.68f * u, 0.38f * u), y - (t + 0.5f * u));
      },
      Hex(f.cap), static_cast<int>(cx - u), static_cast<int>(t - u), static_cast<int>(cx + u), static_cast<int>(t + u));
}

// Balloons on strings above a figure: one per tie point, `spread` says how far they fan out.
struct Tied {
  Point at;
  float bx, by, r;
  uint32_t rgb;
};

void DrawStrings(Image& im, const std::vector<Tied>& balloons, float width) {
  for (const Tied& b : balloons) Line(im, b.at.x, b.at.y, b.bx, b.by + b.r * 1.3f, width, Hex(0xffffff, 0.85f));
}

void DrawBalloons(Image& im, const std::vector<Tied>& balloons) {
  for (const Tied& b : balloons) Balloon(im, b.bx, b.by, b.r, b.rgb);
}

constexpr uint32_t kRed = 0xe53935, kYellow = 0xfdd835, kBlue = 0x1e88e5, kGreen = 0x43a047, kPurple = 0x8e24aa,
                   kOrange = 0xfb8c00, kPink = 0xec407a;

// The call to action: a green pill with white capitals.
void Button(Image& im, float cx, float cy, float hw, float hh, std::string_view label, float textHeight) {
  Box(im, cx, cy + hh * 0.16f, hw, hh, hh, Hex(0x000000, 0.3f));
  Box(im, cx, cy, hw, hh, hh, Hex(0x1f7a2c));
  im.Shade([=](float x, float y) { return RoundRect(x - cx, y - cy, hw - hh * 0.1f, hh * 0.9f, hh * 0.9f); },
           [=](float, float y) {
             return Mix(Hex(0x7ee04f), Hex(0x35a83a), std::clamp((y - (cy - hh)) / (2 * hh), 0.f, 1.f));
           },
           static_cast<int>(cx - hw), static_cast<int>(cy - hh), static_cast<int>(cx + hw) + 1,
           static_cast<int>(cy + hh) + 1);
  Box(im, cx, cy - hh * 0.45f, hw - hh * 0.6f, hh * 0.22f, hh * 0.22f, Hex(0xffffff, 0.22f));
  Word(im, label, cx, cy, textHeight, Hex(0xffffff), Hex(0x1b5e20), 1.15f, textHeight * 0.06f);
}

void Stars(Image& im, float cx, float cy, float r, int count) {
  const float step = r * 2.3f;
  for (int i = 0; i < count; ++i) {
    const float sx = cx + (i - (count - 1) / 2.f) * step;
    im.Paint([=](float x, float y) { return Star(x, y, sx, cy, r, r * 0.42f) - r * 0.08f; }, Hex(0xa8620a),
             static_cast<int>(sx - r) - 4, static_cast<int>(cy - r) - 4, static_cast<int>(sx + r) + 5,
             static_cast<int>(cy + r) + 5);
    im.Paint([=](float x, float y) { return Star(x, y, sx, cy, r, r * 0.42f) + r * 0.06f; }, Hex(0xffd23f),
             static_cast<int>(sx - r) - 4, static_cast<int>(cy - r) - 4, static_cast<int>(sx + r) + 5,
             static_cast<int>(cy + r) + 5);
  }
}

void Clouds(Image& im, std::initializer_list<Point> at, float size, float alpha) {
  for (const Point& p : at)
    for (const auto& [dx, dy, r] : {std::tuple{-0.9f, 0.2f, 0.55f}, {0.f, 0.f, 0.8f}, {0.95f, 0.25f, 0.5f}}) {
      Disc(im, p.x + dx * size, p.y + dy * size, r * size, Hex(0xffffff, alpha));
    }
}

// Soft light round a point, for the sun behind a title.
void Glow(Image& im, float cx, float cy, float radius, Color c) {
  for (int y = std::max(0, static_cast<int>(cy - radius)); y < std::min(im.height(), static_cast<int>(cy + radius));
       ++y)
    for (int x = std::max(0, static_cast<int>(cx - radius)); x < std::min(im.width(), static_cast<int>(cx + radius));
         ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
      if (d >= 1) continue;
      const float k = (1 - d) * (1 - d);
      im.at(x, y) = Over({c.r, c.g, c.b, c.a * k}, im.at(x, y));
    }
}

// The ground the figures float over: a lilac plain with a darker band at the horizon.
void Ground(Image& im, int horizon) {
  Gradient(im, {{0, 0x9b8fb5}, {0.15f, 0x877ba3}, {1, 0x5e5480}}, horizon, im.height());
}

// --- The full-screen posters ---------------------------------------------------------------------

// The interstitial: the title over a dusk sky, a figure on its balloons, five stars and "PLAY FREE".
Image Interstitial() {
  Image im(720, 1280);
  Gradient(im, {{0, 0x1b1748}, {0.35f, 0x4a3488}, {0.62f, 0xc0619a}, {0.72f, 0xf29a6e}, {1, 0xf29a6e}});
  Ground(im, 960);
  Glow(im, 360, 220, 330, Hex(0xffd27a, 0.35f));
  Clouds(im, {{130, 470}, {600, 420}, {520, 820}, {150, 880}}, 55, 0.16f);
  Title(im, "DRUMLIN", 360, 200, 120, 620);
  Word(im, "POP EVERY BALLOON", 360, 330, 38, Hex(0xffffff), Hex(0x2a1d5e));

  Figure f{360, 640, 46};
  std::vector<Tied> b = {
      {f.Head(), 360, 420, 52, kRed},     {f.Chest(), 250, 470, 46, kYellow}, {f.Chest(), 470, 470, 46, kBlue},
      {f.Hand(-1), 150, 600, 44, kGreen}, {f.Hand(1), 570, 600, 44, kPurple}, {f.Foot(-1), 190, 790, 40, kOrange},
      {f.Foot(1), 530, 790, 40, kPink},
  };
  DrawStrings(im, b, 2.2f);
  DrawFigure(im, f);
  DrawBalloons(im, b);

  Stars(im, 360, 1040, 26, 5);
  Button(im, 360, 1150, 230, 62, "PLAY FREE", 54);
  return im;
}

// The rewarded video's poster: a boss covered in balloons under a health bar, "BEAT THE BOSS".
Image Rewarded() {
  Image im(720, 1280);
  Gradient(im, {{0, 0x0e3b5c}, {0.4f, 0x1f7a8c}, {0.66f, 0xf2b36b}, {0.74f, 0xf08a5d}, {1, 0xf08a5d}});
  Ground(im, 990);
  Glow(im, 360, 560, 420, Hex(0xfff1b8, 0.3f));
  Clouds(im, {{120, 420}, {610, 380}, {600, 900}}, 50, 0.15f);
  Title(im, "DRUMLIN", 360, 170, 110, 620);
  Word(im, "BEAT THE BOSS", 360, 300, 52, Hex(0xffe45c), Hex(0x4a1d0e), 1.2f);

  // The health bar over the boss.
  Box(im, 360, 400, 250, 20, 20, Hex(0x141824, 0.85f));
  Box(im, 320, 400, 206, 13, 13, Hex(0x4cd964));
  // The boss: a broad gold body, shoulders, legs, a small head; balloons all over it.
  const Color gold = Hex(0xd9a82e), shade = Hex(0xb3861f);
  for (int s : {-1, 1}) Box(im, 360 + s * 70, 900, 48, 110, 16, shade);
  for (int s : {-1, 1}) Box(im, 360 + s * 165, 650, 55, 150, 30, shade);
  Box(im, 360, 660, 130, 190, 40, gold);
  Box(im, 360, 480, 70, 58, 14, Hex(0xf0c987));
  for (int s : {-1, 1}) {
    Disc(im, 360 + s * 25, 474, 8, Hex(0x2a1a10));
    Line(im, 360 + s * 40, 452, 360 + s * 12, 462, 4, Hex(0x2a1a10));  // frowning brows
  }
  Box(im, 360, 503, 26, 6, 3, Hex(0x2a1a10));
  const uint32_t colours[] = {kRed, kYellow, kBlue, kGreen, kPurple, kOrange, kPink};
  int n = 0;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 5; ++col) {
      const float x = 266 + col * 47 + (row % 2) * 23, y = 560 + row * 44;
      if (row >= 6 && (col == 2 || (row % 2 && col == 1))) continue;  // the gap between the legs
      if (x > 470) continue;
      Balloon(im, x, y, 19, colours[n++ % 7]);
    }
  for (int s : {-1, 1})
    for (int k = 0; k < 4; ++k) Balloon(im, 360 + s * 165, 560 + k * 60, 20, colours[(n++ + k) % 7]);

  Stars(im, 360, 1070, 26, 5);
  Button(im, 360, 1170, 230, 62, "PLAY FREE", 54);
  return im;
}

// The banner under a level: balloons at the left, the title and what the game is, "PLAY" at the right.
Image Banner() {
  Image im(1024, 128);
  Gradient(im, {{0, 0x3c2c7a}, {1, 0x231a52}});
  Box(im, 512, 64, 510, 62, 10, Hex(0xffffff, 0.06f));
  Line(im, 62, 118, 46, 56, 1.5f, Hex(0xffffff, 0.8f));
  Line(im, 62, 118, 86, 60, 1.5f, Hex(0xffffff, 0.8f));
  Line(im, 62, 118, 66, 40, 1.5f, Hex(0xffffff, 0.8f));
  Balloon(im, 44, 46, 20, kRed);
  Balloon(im, 88, 50, 18, kBlue);
  Balloon(im, 66, 30, 19, kYellow);
  Title(im, "DRUMLIN", 330, 46, 48);
  Word(im, "POP EVERY BALLOON", 330, 103, 20, Hex(0xffffff), Hex(0x1a1446), 1.1f, 0);
  Stars(im, 680, 64, 13, 5);
  Button(im, 900, 62, 100, 38, "PLAY", 34);
  return im;
}

// --- The in-level surfaces ------------------------------------------------------------------------

// A framed board: a light face inside a coloured rim.
void Board(Image& im, uint32_t rim, uint32_t face0, uint32_t face1) {
  const float w = im.width() / 2.f, h = im.height() / 2.f;
  Box(im, w, h, w, h, 0, Hex(rim));
  im.Shade([=](float x, float y) { return RoundRect(x - w, y - h, w - 10, h - 10, 6); },
           [=](float, float y) { return Mix(Hex(face0), Hex(face1), y / (2 * h)); }, 0, 0, im.width(), im.height());
}

// The rocket's trailing banner (4:1): read from afar, so few words, big.
Image RocketBanner() {
  Image im(512, 128);
  Board(im, 0xc62828, 0xfff8e7, 0xf3e3c0);
  Line(im, 46, 112, 40, 60, 1.5f, Hex(0x555555));
  Balloon(im, 40, 46, 22, kRed);
  Title(im, "DRUMLIN", 220, 64, 60, 280);
  Button(im, 430, 64, 62, 32, "PLAY", 30);
  return im;
}

// The floating balloon's badge (1:1): a square sign, a balloon over the game's name.
Image BalloonBadge() {
  Image im(256, 256);
  Box(im, 128, 128, 128, 128, 0, Hex(0x1a1446));
  im.Shade([](float x, float y) { return RoundRect(x - 128, y - 128, 118, 118, 14); },
           [](float, float y) { return Mix(Hex(0x5b3a9c), Hex(0x2d1f66), y / 256); }, 0, 0, 256, 256);
  Line(im, 128, 150, 128, 118, 2, Hex(0xffffff, 0.85f));
  Balloon(im, 128, 78, 34, kYellow);
  Word(im, "POP", 128, 168, 44, Hex(0xffffff), Hex(0x1a1446), 1.3f);
  Title(im, "DRUMLIN", 128, 214, 26);
  return im;
}

// The billboards (2:1). One invites to play, the other shows a boss fight.
Image BillboardPlay() {
  Image im(512, 256);
  Board(im, 0x283593, 0x9fd8ff, 0xffe2c4);
  Figure f{140, 96, 20};
  std::vector<Tied> b = {{f.Head(), 140, 44, 22, kRed},
                         {f.Hand(-1), 84, 92, 19, kGreen},
                         {f.Hand(1), 196, 92, 19, kBlue},
                         {f.Foot(-1), 92, 176, 17, kOrange},
                         {f.Foot(1), 188, 176, 17, kPink}};
  DrawStrings(im, b, 1.2f);
  DrawFigure(im, f);
  DrawBalloons(im, b);
  Title(im, "DRUMLIN", 370, 74, 54, 230);
  Word(im, "POP EVERY BALLOON", 370, 136, 17, Hex(0x1a1446), Hex(0xffffff), 1.2f, 2);
  Button(im, 370, 196, 108, 34, "PLAY FREE", 28);
  return im;
}

Image BillboardBoss() {
  Image im(512, 256);
  Board(im, 0xb71c1c, 0xffd98a, 0xf5a25d);
  // A boss's head and shoulders crowded with balloons at the right.
  Box(im, 400, 196, 90, 70, 26, Hex(0xd9a82e));
  Box(im, 400, 108, 44, 38, 10, Hex(0xf0c987));
  for (int s : {-1, 1}) {
    Disc(im, 400 + s * 16, 104, 6, Hex(0x2a1a10));
    Line(im, 400 + s * 26, 88, 400 + s * 8, 95, 3, Hex(0x2a1a10));
  }
  Box(im, 400, 126, 16, 4, 2, Hex(0x2a1a10));
  const uint32_t colours[] = {kRed, kBlue, kGreen, kPurple, kYellow, kPink, kOrange};
  int n = 0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 5; ++col)
      Balloon(im, 336 + col * 32 + (row % 2) * 16, 168 + row * 28, 13, colours[n++ % 7]);
  Word(im, "BEAT THE", 160, 56, 36, Hex(0xffffff), Hex(0x7a1410), 1.2f);
  Word(im, "BOSS!", 160, 118, 54, Hex(0xffe45c), Hex(0x7a1410), 1.3f);
  Button(im, 160, 202, 118, 32, "PLAY FREE", 27);
  return im;
}

// What a surface shows before the network fills it: a blank board with a dashed frame.
Image Placeholder() {
  Image im(256, 128);
  Box(im, 128, 64, 128, 64, 0, Hex(0xd7dae3));
  im.Paint(
      [](float x, float y) {
        const float frame = std::fabs(RoundRect(x - 128, y - 64, 112, 48, 8)) - 2;
        const float dash = std::fabs(std::fmod(x + y + 400, 24.f) - 12) - 6;
        return std::max(frame, dash);
      },
      Hex(0xa3a9b8));
  return im;
}

// --- Materials and the campaign --------------------------------------------------------------------

std::vector<MaterialSpec> Materials() {
  return {
      // The ad faces: unlit, so a poster reads the same in any light; the network swaps the texture.
      {"Materials/Ads/Surface", "Unlit", {1, 1, 1, 1}, -1, {0, 0, 0, 0}, "Textures/Ads/Placeholder"},
      {"Materials/Ads/RocketBody", "Lit", {0.93f, 0.94f, 0.96f, 1}, 0.7f},
      {"Materials/Ads/RocketRed", "Lit", {0.85f, 0.16f, 0.14f, 1}, 0.5f},
      {"Materials/Ads/Flame", "Unlit", {1, 0.62f, 0.16f, 1}, -1, {1, 0.5f, 0.1f, 1}},
      {"Materials/Ads/Rope", "Lit", {0.35f, 0.3f, 0.26f, 1}},
      {"Materials/Ads/Envelope", "Lit", {0.96f, 0.72f, 0.16f, 1}, 0.4f},
      {"Materials/Ads/EnvelopeBand", "Lit", {0.86f, 0.2f, 0.28f, 1}, 0.4f},
      {"Materials/Ads/Basket", "Lit", {0.55f, 0.36f, 0.2f, 1}},
      {"Materials/Ads/Frame", "Lit", {0.18f, 0.2f, 0.26f, 1}, 0.3f},
      {"Materials/Ads/Post", "Lit", {0.42f, 0.44f, 0.5f, 1}, 0.4f},
  };
}

// The in-game ad network's one campaign, the game's own: each creative with the surface format it
// fits (width to height).
Json Campaign() {
  Json creatives = Json::array();
  for (const auto& [format, texture] : {std::pair{"4x1", "Textures/Ads/RocketBanner"},
                                        {"1x1", "Textures/Ads/BalloonBadge"},
                                        {"2x1", "Textures/Ads/BillboardPlay"},
                                        {"2x1", "Textures/Ads/BillboardBoss"}})
    creatives.push_back(Json{{"format", format}, {"texture", texture}});
  return Json{{"type", "InGameAdCampaign"}, {"name", "Drumlin house ads"}, {"creatives", creatives}};
}

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-adgen", "RESOURCES_DIR",
                  "Writes the house-ad art under RESOURCES_DIR: Textures/Ads (the interstitial and rewarded posters,\n"
                  "the banner, the in-level surfaces' creatives and placeholder), Materials/Ads and\n"
                  "Ads/HouseCampaign.json. The output is the same on every run."};
  return Run(tool, argc, argv, [](const std::vector<fs::path>&, Files& out) {
    const std::pair<const char*, Image> images[] = {
        {"Interstitial", Interstitial()},   {"Rewarded", Rewarded()},         {"Banner", Banner()},
        {"RocketBanner", RocketBanner()},   {"BalloonBadge", BalloonBadge()}, {"BillboardPlay", BillboardPlay()},
        {"BillboardBoss", BillboardBoss()}, {"Placeholder", Placeholder()},
    };
    for (const auto& [name, image] : images)
      out.Add(fs::path("Textures/Ads") / (std::string(name) + ".png"), PngBytes(image));
    for (const MaterialSpec& m : Materials()) out.Add(m.path + ".json", JsonText(MaterialJson(m), JsonStyle::Tight));
    out.Add("Ads/HouseCampaign.json", JsonText(Campaign(), JsonStyle::Spaced));
  });
}
