#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Draws the scene as the render components describe it. The null back end (headless) draws nothing; the
// OpenGL back end draws into the window. Either reads the same components and settings.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  // Draws one frame: every enabled camera in ascending depth, then the UI over it.
  virtual void DrawFrame() = 0;
  // The last frame drawn, RGBA with the bottom row first (screenshots, tests); false when the back end
  // has no pixels (headless) or has drawn nothing yet.
  virtual bool ReadLastFrame(std::vector<uint8_t>& /*rgba*/, int& /*width*/, int& /*height*/) const { return false; }
};

}  // namespace engine
