#pragma once
#include "engine/core/Behaviour.h"

// Starts the maker's game services when it starts; nothing happens when they are already started
// or starting. For scenes without SDKInitializer, whose chain does the same at 0.3 s.
class ServicesInit : public engine::Behaviour {
 public:
  void Start() override;
};
