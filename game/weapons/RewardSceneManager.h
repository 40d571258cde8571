#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/combat/Gun.h"
#include "game/core/EventDispatcher.h"

class NewWeaponShopManager;

// The reward panel: a small 3D stage and UI of its own over the level. The new-gun display shows
// the showcase object of a reward gun the player has just been granted (the game controller closes
// it again); the try offer shows a gun turning on the stage and puts it in hand for a rewarded
// video, with a button to decline that shows up after a while. It also shows the bus's toasts.
class RewardSceneManager : public engine::Behaviour {
 public:
  // Its catalogue gives the gun indexes; when unset, the game controller's shop.
  engine::Ref<NewWeaponShopManager> _manager;
  engine::Ref<engine::GameObject> World;           // the panel's 3D stage
  engine::Ref<engine::GameObject> UI;              // the panel's UI root
  engine::Ref<engine::GameObject> Light;           // stage light, on only in the try offer
  engine::Ref<engine::Text> VideoNotAvailableTxt;  // the toast line
  engine::Ref<engine::GameObject> NewGunPanel;
  engine::Ref<engine::GameObject> NewGunUI;
  // One showcase object per reward gun, each named exactly like its gun ("SMG3").
  std::vector<engine::Ref<engine::GameObject>> reward_list;
  engine::Ref<engine::GameObject> rewardRoot;
  engine::Ref<engine::GameObject> TryGunPanel;
  engine::Ref<engine::Button> UseGunButton;  // accept the offer: watch a rewarded video
  engine::Ref<engine::Button> LaterButton;   // decline; shows up kLaterButtonSeconds into the offer
  engine::Ref<engine::MeshFilter> gunMesh;
  engine::Ref<engine::MeshRenderer> gunRenderer;
  engine::Ref<engine::Transform> gunParent;  // the turning gun holder
  // The endless turn of gunParent, held paused until a try offer plays it.
  engine::Sequence _gunSpin;
  Gun gunRecommended;  // the gun on offer

  static constexpr float kLaterButtonSeconds = 5.0f;
  static constexpr float kSpinSeconds = 5.0f;
  static constexpr float kToastSeconds = 1.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // New-gun display for the gun whose name text is `nameGun`; a name with no showcase object shows
  // the display without a gun.
  void ShowGunReward(const std::string& nameGun);
  // Closes either mode, shows the main HUD again and resumes play.
  void CloseRewardOverlay();
  // The TryGun listener: the offered Gun record.
  void AnimTryGun(const EventParam& param);
  void TryThisGun();
  void UseGun();
  void CloseRewardWithInter();
  // The ShowToast listener: the text.
  void ShowToast(const EventParam& obj);
  engine::Coroutine ShowTextVideo(std::string text);
  engine::Coroutine ShowButtonLater();

 private:
  void PrepareGunSpin();
  bool _listening = false;
  engine::RoutineHandle _laterRoutine;
};
