#pragma once
#include "engine/core/Behaviour.h"

// On the boot scene: in a release build it switches the engine's logger off as it is created, so every
// later line, warning and error is dropped and the run writes no log. A development build logs.
class DontLogIfProd : public engine::Behaviour {
 public:
  void Awake() override;
};
