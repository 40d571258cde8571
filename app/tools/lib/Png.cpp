// The PNG writer: stb's encoder, which gives the same bytes for the same pixels on every run; and
// stb's decoder for the few textures a tool reads.
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/tools/lib/Image.h"
#include "app/tools/lib/Tool.h"

// The decoder's functions stay inside this file: the engine's texture loader has its own copy.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tools {

std::string PngBytes(const Image& image) {
  const std::vector<Color>& px = image.pixels();
  std::vector<uint8_t> rgba(px.size() * 4);
  auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (size_t i = 0; i < px.size(); ++i) {
    rgba[i * 4 + 0] = q(px[i].r);
    rgba[i * 4 + 1] = q(px[i].g);
    rgba[i * 4 + 2] = q(px[i].b);
    rgba[i * 4 + 3] = q(px[i].a);
  }
  std::string out;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &out, image.width(), image.height(), 4, rgba.data(), image.width() * 4))
    throw std::runtime_error("cannot encode a PNG image");
  return out;
}

Image ReadPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error(file.string() + ": cannot be read");
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Bounded well below what the decoder's int sizes allow.
  if (bytes.size() > (64u << 20)) throw Error(file.string() + ": larger than a tool's texture may be (64 MB)");
  int w = 0, h = 0, channels = 0;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                      &w, &h, &channels, 4);
  if (!px) throw Error(file.string() + ": not a PNG image (" + stbi_failure_reason() + ")");
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const stbi_uc* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      img.at(x, y) = Bytes(p[0], p[1], p[2], p[3]);
    }
  stbi_image_free(px);
  return img;
}

}  // namespace tools
