#pragma once
#include "engine/core/Behaviour.h"

// Holds its object at a fixed world height while Active (a balloon figure waiting to be shot keeps its
// height; the enemy switches the lock off when it comes into play).
class FixedPosition : public engine::Behaviour {
 public:
  float posY = 0.0f;
  bool Active = true;

  void Update() override;
};
