#pragma once
#include "engine/core/Behaviour.h"

namespace engine {

// The root of a UI tree, drawn over the 3D view. Canvases draw in ascending sortingOrder (later ones on
// top and first to receive touches); the elements under one draw in hierarchy order.
class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;
};

}  // namespace engine
