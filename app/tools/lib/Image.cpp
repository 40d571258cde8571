/*
 * Rasterises shapes described by signed distance functions onto a grid of float colours. Each
 * painting loop samples the distance at a pixel centre, has Cover turn it into a share of the
 * pixel, multiplies that into the colour's alpha and blends through Over. The distance functions
 * keep no state, so a caller can shift or combine them inside the lambda it passes.
 */
#include "app/tools/lib/Image.h"

#include <algorithm>
#include <cmath>

namespace tools {

Color Hex(uint32_t rgb, float a) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

Color Bytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

Color Mix(Color x, Color y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color Over(Color top, Color under) {
  const float a = top.a + under.a * (1 - top.a);
  // Both alphas are zero here, and the division below would have nothing to divide by. Otherwise
  // it undoes the alpha weighting: half-opaque over half-opaque gives a = 0.75, with the top
  // colour weighted 0.5 / 0.75 = 2/3.
  if (a <= 0) return kClear;
  auto ch = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), a};
}

Image::Image(int width, int height, Color fill)
    : _width(width), _height(height), _px(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

void Image::Fill(const std::function<Color(int, int)>& f) {
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x) at(x, y) = f(x, y);
}

void Image::Paint(const std::function<float(float, float)>& sdf, Color c) {
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x) {
      const float cover = Cover(sdf(x + 0.5f, y + 0.5f)) * c.a;
      if (cover <= 0) continue;
      Color& d = at(x, y);
      d = Over({c.r, c.g, c.b, cover}, d);
    }
}

void Image::Paint(const std::function<float(float, float)>& sdf, Color c, int x0, int y0, int x1, int y1) {
  Shade(
      sdf, [c](float, float) { return c; }, x0, y0, x1, y1);
}

void Image::Shade(const std::function<float(float, float)>& sdf, const std::function<Color(float, float)>& color,
                  int x0, int y0, int x1, int y1) {
  // The non-const at() does no bounds check, so this clipping is what keeps the writes inside _px.
  // A box left empty or inverted by it paints nothing.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, _width), y1 = std::min(y1, _height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float cover = Cover(sdf(px, py));
      if (cover <= 0) continue;
      const Color c = color(px, py);
      if (c.a * cover <= 0) continue;
      Color& d = at(x, y);
      d = Over({c.r, c.g, c.b, c.a * cover}, d);
    }
}

float RoundRect(float x, float y, float hw, float hh, float r) {
  // With hw 10, hh 6, r 2 and the point (13, 0), qx is 5 and qy is -4, so the result is 5 + 0 - 2
  // = 3, the gap to the edge at x = 10.
  const float qx = std::fabs(x) - (hw - r), qy = std::fabs(y) - (hh - r);
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float Segment(float x, float y, float ax, float ay, float bx, float by, float r) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  // Clamping the projection to the segment's ends is what gives the capsule its round caps.
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.f, 1.f);
  return std::hypot(px - dx * t, py - dy * t) - r;
}

float Star(float x, float y, float cx, float cy, float outer, float inner) {
  float vx[10], vy[10];
  for (int i = 0; i < 10; ++i) {
    // Starts at the top, since y grows downwards, and steps 36 degrees between outer and inner
    // corners.
    const float ang = -engine::kPi / 2 + i * engine::kPi / 5;
    const float r = i % 2 ? inner : outer;
    vx[i] = cx + r * std::cos(ang);
    vy[i] = cy + r * std::sin(ang);
  }
  float d = 1e9f;
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++) {
    d = std::min(d, Segment(x, y, vx[j], vy[j], vx[i], vy[i], 0));
    // Even-odd test: each edge crossed to the right of the point flips the answer. The first
    // condition also rules out horizontal edges, so the division never meets a zero height.
    if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) inside = !inside;
  }
  return inside ? -d : d;
}

}  // namespace tools
