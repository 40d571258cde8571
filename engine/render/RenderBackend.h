#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// What the last frame cost the back end: every draw call it issued (shadows, sky, meshes, trails,
// particles, UI) and the instanced mesh batches and instances among them. Headless frames cost nothing.
struct RenderStats {
  int drawCalls = 0;
  int meshBatches = 0;
  int meshInstances = 0;
  int overlayDrawCalls = 0;  // the developer overlay's, not among drawCalls
};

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
  virtual RenderStats lastFrameStats() const { return {}; }
};

}  // namespace engine
