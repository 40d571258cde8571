#pragma once
#include "engine/core/Behaviour.h"

// Spins its object about its own axes, in degrees per second, every physics step.
class Rotator : public engine::Behaviour {
 public:
  float xSpeed = 1.0f;
  float ySpeed = 1.0f;
  float zSpeed = 50.0f;

  void FixedUpdate() override;
};
