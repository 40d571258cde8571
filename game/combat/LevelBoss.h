#pragma once
#include "engine/core/Behaviour.h"

// The level boss controller's class-wide health, shared by every instance; the HUD's boss bar
// shows it on every boss hit.
class LevelBoss : public engine::Behaviour {
 public:
  static inline int health_level = 0;
  static inline int max_health_level = 0;
};
