#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"
#include "engine/render/gl/RenderQuality.h"

namespace engine {

// The drawable the back end draws into, supplied by the window: its size in pixels and how to show
// a finished frame.
struct GlSurface {
  std::function<void(int& width, int& height)> drawableSize;
  std::function<void()> present;
};

// The OpenGL 3.3 back end: draws every camera's view of the scene (sky, instanced meshes, trails,
// particles), then the UI, into an offscreen frame (multisampled where that is cheap, see RenderQuality)
// that is copied to the surface. Needs the surface's GL context current on the calling thread for its
// whole life.
class GlRenderBackend : public RenderBackend {
 public:
  // Compiles the shaders and sets up the frame; nullptr with the reason when the context cannot.
  static std::unique_ptr<GlRenderBackend> Create(GlSurface surface, std::string& error);
  ~GlRenderBackend() override;

  const char* name() const override { return "opengl"; }
  void DrawFrame() override;
  bool ReadLastFrame(std::vector<uint8_t>& rgba, int& width, int& height) const override;
  RenderStats lastFrameStats() const override { return _lastStats; }

  // The context's version and renderer, as the driver names them.
  const std::string& driver() const { return _driver; }
  int64_t framesDrawn() const { return _frames; }
  // What the renderer and the settings chose (see RenderQuality), and the samples the frame got.
  const RenderQuality& quality() const { return _quality; }
  int frameSamples() const;
  // Instanced draw calls and instances of the last frame's meshes (all cameras).
  int lastMeshBatches() const { return _lastStats.meshBatches; }
  int lastMeshInstances() const { return _lastStats.meshInstances; }

 private:
  struct Parts;
  explicit GlRenderBackend(GlSurface surface);

  GlSurface _surface;
  std::unique_ptr<Parts> _parts;
  std::string _driver;
  RenderQuality _quality;
  int64_t _frames = 0;
  RenderStats _lastStats;
};

}  // namespace engine
