#pragma once
#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/RenderBackend.h"

namespace engine {

// The frame's render step: advances animators, particle systems and trails by the frame's game time, then
// has the back end draw. Engine::Init creates it with the null back end and restores the default screen
// size and render settings; the window build installs its own back end after Init.
class RenderSystem : public FrameSystem {
 public:
  static constexpr int kOrder = 400;
  RenderSystem();
  ~RenderSystem() override;

  void Render() override;

  RenderBackend& backend() const { return *_backend; }
  void SetBackend(std::unique_ptr<RenderBackend> backend);

 private:
  std::unique_ptr<RenderBackend> _backend;
};

}  // namespace engine
