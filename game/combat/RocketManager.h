#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// Keeps every balloon rocket ever made (the list never shrinks) and reuses idle ones. The scene
// holds one, on the object named "RocketManager".
class RocketManager : public engine::Behaviour {
 public:
  // Hides every rocket at once, flying or not, without pop effects.
  void HideAllRocket();

  const std::vector<engine::Ref<engine::GameObject>>& rocketListIngame() const { return _rocketListIngame; }

 private:
  std::vector<engine::Ref<engine::GameObject>> _rocketListIngame;
};
