#pragma once
#include "engine/core/Behaviour.h"

namespace engine {

// The root of a UI tree, drawn over the 3D view. Canvases draw in ascending sortingOrder (later ones on
// top and first to receive touches); the elements under one draw in hierarchy order.
//
// A canvas under another one is part of its tree, unless it overrides sorting: then it and what is under
// it are drawn and touched as a layer of their own at its sortingOrder, still placed in its parent's
// rectangle and shown only while its parents are (a toast line that must stay over every panel).
class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;
  bool overrideSorting = false;
};

}  // namespace engine
