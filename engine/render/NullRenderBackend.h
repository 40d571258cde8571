#pragma once
#include <cstdint>

#include "engine/render/RenderBackend.h"

namespace engine {

// Headless drawing: every component keeps its state and nothing is drawn. It counts the frames it was
// asked to draw, so a run can tell that drawing was reached.
class NullRenderBackend : public RenderBackend {
 public:
  const char* name() const override { return "null"; }
  void DrawFrame() override { ++_frames; }
  RenderStats lastFrameStats() const override { return {}; }  // nothing drawn, nothing issued
  int64_t framesDrawn() const { return _frames; }

 private:
  int64_t _frames = 0;
};

}  // namespace engine
