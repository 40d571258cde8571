#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// The reward panel: a small 3D stage and UI of its own over the level. The new-gun display shows
// the showcase object of a reward gun the player has just been granted; the game controller closes
// it again.
class RewardSceneManager : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> World;  // the panel's 3D stage
  engine::Ref<engine::GameObject> UI;     // the panel's UI root
  engine::Ref<engine::GameObject> Light;  // stage light, on only in the try offer
  engine::Ref<engine::GameObject> NewGunPanel;
  engine::Ref<engine::GameObject> NewGunUI;
  // One showcase object per reward gun, each named exactly like its gun ("SMG3").
  std::vector<engine::Ref<engine::GameObject>> reward_list;
  engine::Ref<engine::GameObject> rewardRoot;
  engine::Ref<engine::GameObject> TryGunPanel;
  engine::Ref<engine::Transform> gunParent;  // the turning gun holder

  // New-gun display for the gun whose name text is `nameGun`; a name with no showcase object shows
  // the display without a gun.
  void ShowGunReward(const std::string& nameGun);
  // Closes either mode, shows the main HUD again and resumes play.
  void CloseRewardOverlay();
};
