#pragma once
#include "engine/core/Behaviour.h"

// Marks an object meant only for development (the tuning panel, the ad log, the developer overlay):
// in a release build it destroys its own object as it is created, so the shipped game never shows
// it. A development build keeps the object.
class DestroyIfProd : public engine::Behaviour {
 public:
  void Awake() override;
};
