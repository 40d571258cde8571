#pragma once
#include "engine/overlay/DebugOverlay.h"

namespace engine {

// Draws the developer overlay (Dear ImGui's OpenGL 3 back end) into the frame being drawn, after the
// game and its UI. Set up for the overlay's context on the first frame the overlay is open, never
// while it stays closed; registered with the overlay for its whole life. Needs the GL context current.
class GlOverlayRenderer : public OverlayBackend {
 public:
  GlOverlayRenderer();
  ~GlOverlayRenderer() override;
  GlOverlayRenderer(const GlOverlayRenderer&) = delete;
  GlOverlayRenderer& operator=(const GlOverlayRenderer&) = delete;

  void NewFrame() override;
  void Release() override;
  // The overlay's last frame, if it is open; its draw calls.
  int Draw();

 private:
  bool _ready = false;
};

}  // namespace engine
