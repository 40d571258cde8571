#pragma once
#include "engine/core/GameObject.h"
#include "game/combat/RocketManager.h"

namespace boss_test {

// Rockets of the scene's rocket manager in flight now.
inline int RocketsOut() {
  RocketManager* rockets = engine::GameObject::Find("RocketManager")->GetComponent<RocketManager>();
  int n = 0;
  for (const auto& r : rockets->rocketListIngame()) n += r && !r->canUse;
  return n;
}

}  // namespace boss_test
