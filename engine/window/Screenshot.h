#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// PNG pictures of what the window showed.
class Screenshot {
 public:
  // An RGBA image with its rows in the other order: frames are read bottom row first, PNG files store
  // the top row first.
  static std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& rgba, int width, int height);
  // Writes an RGBA image given bottom row first; false with the reason in `error`.
  static bool WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height,
                       std::string& error);
  // Writes the running render back end's last frame; false when there is none (headless) or the file
  // cannot be written.
  static bool SaveLastFrame(const std::string& file, std::string& error);
};

}  // namespace engine
