/*
 * Holds RGBA pixels, four bytes each with the bottom row first, and fills them from a colour or a
 * PNG. The asset loader registered for ".png" calls LoadPng, which reads the file and passes its
 * bytes to DecodePng; that checks signature, length and dimensions before stb_image decodes, then
 * flips the rows. Content that cannot be used ends in a ContentError naming the file.
 */
#include "engine/render/Texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "engine/content/ContentFiles.h"
#include "engine/content/Registry.h"
#include "engine/core/ContentError.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace engine {
namespace {

// Rounds to the nearest step instead of truncating: 0.5 gives 127.5 and is stored as 128. A byte
// read by GetPixel and written back keeps its value.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// The image is decoded top row first; keep rows bottom first.
void FlipRows(std::vector<uint8_t>& pixels, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows in pairs from the outside in. With height 5, rows 0 and 4 then 1 and 3 change
  // places, and the middle row stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
    uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace

Texture::Texture(int width, int height, Color fill) : _width(width), _height(height) {
  // Checked before the resize, so a negative size never reaches the unsigned multiplication.
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension)
    throw std::invalid_argument(fmt::format("texture size {} x {} outside 1..{}", width, height, kMaxDimension));
  _pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < _pixels.size(); i += 4) std::memcpy(&_pixels[i], px, 4);
}

Color Texture::GetPixel(int x, int y) const {
  // A texture without pixels reads as transparent black; this must precede the clamps, which need
  // a size of at least 1.
  if (_pixels.empty()) return {0, 0, 0, 0};
  x = std::clamp(x, 0, _width - 1);
  y = std::clamp(y, 0, _height - 1);
  // Rows are contiguous: at width 10, pixel (3, 2) is number 23 and starts at byte 92.
  const uint8_t* p = &_pixels[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  // Writes outside the image are dropped, whereas GetPixel clamps to the nearest edge pixel.
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  uint8_t* p = &_pixels[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

std::shared_ptr<Texture> Texture::DecodePng(std::span<const uint8_t> bytes, const std::string& file) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
    throw ContentError(file, "", "expected a PNG image (no PNG signature)");
  // stb_image takes the length as an int, so a larger buffer must be refused before the cast.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw ContentError(file, "", "expected a PNG image under 2 GB");
  const int size = static_cast<int>(bytes.size());

  // The header is checked before decoding, so an absurd size is refused without allocating it.
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels))
    throw ContentError(file, "", fmt::format("expected a readable PNG header ({})", stbi_failure_reason()));
  if (w < 1 || h < 1 || w > kMaxDimension || h > kMaxDimension)
    throw ContentError(file, "",
                       fmt::format("expected an image of 1 to {} pixels a side (found {} x {})", kMaxDimension, w, h));

  // The final 4 asks for RGBA whatever the file stores, which the byte count copied below relies
  // on; channels receives the file's own count.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, 4);
  if (!data) throw ContentError(file, "", fmt::format("expected a decodable PNG image ({})", stbi_failure_reason()));
  auto texture = std::make_shared<Texture>();
  texture->_width = w;
  texture->_height = h;
  texture->_pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // The texture has its own copy by now, and stb's buffer has to be released through stb.
  stbi_image_free(data);
  FlipRows(texture->_pixels, w, h);
  return texture;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& file) {
  const std::string display = ContentFiles::DisplayName(file);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(display, "", "expected a readable PNG file");
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ContentError(display, "", "expected a readable PNG file");
  auto texture = DecodePng(bytes, display);
  // The asset name is the file name without folder or extension, so "a/wood.png" becomes "wood".
  texture->_name = std::filesystem::path(file).stem().string();
  return texture;
}

namespace {
Registrar reg([] {
  RegisterAssetLoader(".png", [](const std::string& file) -> std::shared_ptr<Asset> { return Texture::LoadPng(file); });
});
}  // namespace

}  // namespace engine
