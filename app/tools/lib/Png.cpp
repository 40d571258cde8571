// The PNG writer: stb's encoder, which gives the same bytes for the same pixels on every run.
#include <cmath>
#include <stdexcept>

#include "app/tools/lib/Image.h"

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

}  // namespace tools
