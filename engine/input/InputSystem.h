#pragma once
#include "engine/core/Engine.h"

namespace engine {

// Latches the queued input events at the start of every frame, before anything of the frame runs.
// Engine::Init creates it at order 0; a window back end that pumps its device events registers below 0,
// so what it posts in its BeginFrame is latched in the same frame. Every run starts with nothing held, an
// empty queue and the application focused: Input and Application register their resets with
// ProcessState.
class InputSystem : public FrameSystem {
 public:
  static constexpr int kOrder = 0;
  void BeginFrame() override;
};

}  // namespace engine
