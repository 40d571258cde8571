/*
 * Turns the render back end's last frame into a PNG on disk. SaveLastFrame reads the pixels,
 * WritePng checks their byte count, and FlipRows puts the top row first before stb encodes them. A
 * failure along the way returns false with the reason in `error`.
 */
#include "engine/window/Screenshot.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

std::vector<uint8_t> Screenshot::FlipRows(const std::vector<uint8_t>& rgba, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> out(rgba.size());
  // A size that does not fit the buffer gives zeros, as many as came in; bytes beyond the last row
  // are accepted but stay zero in the result.
  if (width <= 0 || height <= 0 || rgba.size() < row * static_cast<size_t>(height)) return out;
  for (int y = 0; y < height; ++y)
    std::memcpy(out.data() + static_cast<size_t>(height - 1 - y) * row, rgba.data() + static_cast<size_t>(y) * row,
                row);
  return out;
}

bool Screenshot::WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height,
                          std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = fmt::format("{}: no picture to write ({} x {}, {} bytes)", file, width, height, rgba.size());
    return false;
  }
  const std::vector<uint8_t> topFirst = FlipRows(rgba, width, height);
  // stb answers only success or failure, so errno is cleared first to keep an older error out of
  // the message.
  errno = 0;
  if (!stbi_write_png(file.c_str(), width, height, 4, topFirst.data(), width * 4)) {
    error = fmt::format("cannot write {} ({})", file, errno ? std::strerror(errno) : "PNG encoding failed");
    return false;
  }
  return true;
}

bool Screenshot::SaveLastFrame(const std::string& file, std::string& error) {
  RenderSystem* render = Engine::GetSystem<RenderSystem>();
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  if (!render || !render->backend().ReadLastFrame(rgba, width, height)) {
    error = fmt::format("{}: no drawn frame to capture (the {} back end keeps no pixels)", file,
                        render ? render->backend().name() : "missing");
    return false;
  }
  return WritePng(file, rgba, width, height, error);
}

}  // namespace engine
