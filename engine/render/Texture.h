#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/math/Math.h"

namespace engine {

// An RGBA image with 8 bits per channel: a PNG from content/resources ("Textures/Face01" reads
// Textures/Face01.png) or one made by code. Rows are stored bottom row first, so pixel (0, 0) is the
// bottom-left corner, as texture coordinates and GL uploads expect.
class Texture : public Asset {
 public:
  // Larger images are refused as content, from the header, before anything is decoded: every phone
  // takes 2048 a side (OpenGL ES 3.0 promises no more), nothing in the game needs more, and an 8192 a
  // side image alone would take 256 MB.
  static constexpr int kMaxDimension = 2048;

  Texture() = default;
  // A texture of `width` x `height` filled with `fill`. Sizes outside 1..kMaxDimension throw
  // std::invalid_argument.
  Texture(int width, int height, Color fill = Color::White());

  int width() const { return _width; }
  int height() const { return _height; }
  // width * height * 4 bytes, bottom row first.
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  Color GetPixel(int x, int y) const;    // clamped to the edges
  void SetPixel(int x, int y, Color c);  // ignored outside the image
  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  // Decodes a PNG held in memory; `file` names the source in errors. Throws ContentError saying what
  // was expected when the bytes are not a usable PNG.
  static std::shared_ptr<Texture> DecodePng(std::span<const uint8_t> bytes, const std::string& file);
  // Reads and decodes a PNG file, naming it in errors as the content loader does; a file that cannot be
  // read is a ContentError too.
  static std::shared_ptr<Texture> LoadPng(const std::string& file);

 private:
  int _width = 0;
  int _height = 0;
  std::vector<uint8_t> _pixels;
  std::string _name;
};

}  // namespace engine
