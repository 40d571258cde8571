#include "game/combat/RocketManager.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<RocketManager>("RocketManager"); });
}  // namespace

void RocketManager::HideAllRocket() {
  for (auto& rocket : _rocketListIngame)
    if (engine::GameObject* go = rocket.Get()) go->SetActive(false);
}
