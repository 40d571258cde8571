#include "game/weapons/RewardSceneManager.h"

#include "engine/content/Registry.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<RewardSceneManager>("RewardSceneManager")
      .Field("World", &RewardSceneManager::World)
      .Field("UI", &RewardSceneManager::UI)
      .Field("Light", &RewardSceneManager::Light)
      .Field("NewGunPanel", &RewardSceneManager::NewGunPanel)
      .Field("NewGunUI", &RewardSceneManager::NewGunUI)
      .Field("reward_list", &RewardSceneManager::reward_list)
      .Field("rewardRoot", &RewardSceneManager::rewardRoot)
      .Field("TryGunPanel", &RewardSceneManager::TryGunPanel)
      .Field("gunParent", &RewardSceneManager::gunParent);
});

void Show(const engine::Ref<engine::GameObject>& object, bool show) {
  if (engine::GameObject* go = object.Get()) go->SetActive(show);
}

}  // namespace

void RewardSceneManager::ShowGunReward(const std::string& nameGun) {
  Show(World, true);
  Show(UI, true);
  Show(Light, false);
  Show(NewGunUI, true);
  Show(NewGunPanel, true);
  Show(rewardRoot, true);
  Show(TryGunPanel, false);
  if (engine::Transform* holder = gunParent.Get()) holder->gameObject()->SetActive(false);
  for (auto& showcase : reward_list)
    if (engine::GameObject* go = showcase.Get()) go->SetActive(go->name() == nameGun);
}

void RewardSceneManager::CloseRewardOverlay() {
  Show(TryGunPanel, false);
  if (engine::Transform* holder = gunParent.Get()) holder->gameObject()->SetActive(false);
  Show(NewGunUI, false);
  Show(NewGunPanel, false);
  Show(World, false);
  Show(UI, false);
  if (Manager* manager = Manager::Instance.Get()) manager->ShowMainCanvas(true);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
}
