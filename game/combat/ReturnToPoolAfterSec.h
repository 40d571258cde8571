#pragma once
#include "engine/core/Behaviour.h"
#include "game/combat/PooledObject.h"

// Sends a pooled component back to its pool `hideDuration` seconds of game time after each time this
// component is enabled (a pop-up that hides itself, say).
class ReturnToPoolAfterSec : public engine::Behaviour {
 public:
  engine::Ref<PooledObject> pooledObject;
  float hideDuration = 1.0f;

  void OnEnable() override;
  void Update() override;

 private:
  double _shownAt = 0;
  bool _waiting = false;
};
