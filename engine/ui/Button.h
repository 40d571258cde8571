#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// A control that runs onClick when a touch goes down and comes up over it (and is not taken over by a drag
// on the way, as when the button sits on a swiped page).
class Button : public Selectable {
 public:
  UIEvent<> onClick;

  void OnPointerClick(const PointerEventData&) override;
};

}  // namespace engine
