#pragma once
// The one image type of the content tools: straight-alpha colour in floats, top row first as PNG
// stores it, quantised to 8 bits only when written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace tools {

using engine::Color;

inline constexpr Color kClear{0, 0, 0, 0};

// 0xRRGGBB with an alpha.
Color Hex(uint32_t rgb, float a = 1);
// Colour given in bytes, as pixel art is authored.
Color Bytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
Color Mix(Color x, Color y, float t);
// `top` drawn over `under`.
Color Over(Color top, Color under);

class Image {
 public:
  Image(int width, int height, Color fill = kClear);

  int width() const { return _width; }
  int height() const { return _height; }
  Color& at(int x, int y) { return _px[Index(x, y)]; }
  // Clear outside the image.
  Color at(int x, int y) const { return Inside(x, y) ? _px[Index(x, y)] : kClear; }
  // Ignored outside the image.
  void Set(int x, int y, Color c) {
    if (Inside(x, y)) _px[Index(x, y)] = c;
  }
  // Every pixel from `f`.
  void Fill(const std::function<Color(int x, int y)>& f);
  std::vector<Color>& pixels() { return _px; }
  const std::vector<Color>& pixels() const { return _px; }

  // Paints `c` over what is there wherever the signed distance `sdf` (pixels, negative inside, taken
  // at pixel centres, y down) says so, with a one-pixel soft edge.
  void Paint(const std::function<float(float x, float y)>& sdf, Color c);
  // The same, looking only at the pixels of the box [x0, x1) x [y0, y1) (clipped to the image): for
  // large pictures, where a shape covers a small part of them.
  void Paint(const std::function<float(float x, float y)>& sdf, Color c, int x0, int y0, int x1, int y1);
  // Like Paint in a box, with the colour taken at each pixel centre (shading, gradients).
  void Shade(const std::function<float(float x, float y)>& sdf, const std::function<Color(float x, float y)>& color,
             int x0, int y0, int x1, int y1);

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x);
  }

  int _width, _height;
  std::vector<Color> _px;
};

// The PNG file of an image: 8-bit RGBA, each channel clamped to [0, 1] and rounded.
std::string PngBytes(const Image& image);
// A PNG file read back (a texture a tool draws from); an Error names the file when it cannot be read
// or is no PNG image.
Image ReadPng(const std::filesystem::path& file);

// --- Signed distances, negative inside ---

// How much of a pixel an edge at signed distance `d` from its centre covers.
inline float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }
// A rectangle of half extents hw, hh with corners rounded by r, centred on the origin.
float RoundRect(float x, float y, float hw, float hh, float r);
float Circle(float x, float y, float cx, float cy, float r);
// A capsule round the segment from (ax, ay) to (bx, by).
float Segment(float x, float y, float ax, float ay, float bx, float by, float r);
// A five-pointed star, point up, round (cx, cy), its points at `outer` and its inner corners at `inner`.
float Star(float x, float y, float cx, float cy, float outer, float inner);

}  // namespace tools
