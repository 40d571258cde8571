#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/GunData.h"
#include "game/core/EventDispatcher.h"
#include "game/playerdata/GunName.h"

class WeaponButton;

// The weapon list menu: one button per gun in catalogue order, where locked guns can be unlocked for
// a number of turns by a rewarded video. Nothing in the game opens it; Show is there for a control
// to call. Built once, when it first starts.
class WeaponSelectManager : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> _closeButton;
  // One per gun; position = gun index.
  std::vector<engine::Ref<WeaponButton>> _weaponButtonList;
  engine::Ref<engine::RectTransform> process;  // the sliding panel
  engine::Vector2 ySlide;                      // x: the panel's local y when shown, y: when hidden
  std::vector<std::string> spriteIcons;        // the guns' colour icons, in catalogue order
  std::function<void()> _onClose;              // kept for whoever opens the menu; nothing calls it
  std::shared_ptr<GunData> _gunData;
  int _gunDataLength = 0;
  engine::Ref<engine::GameObject> weaponButtonContainer;
  std::shared_ptr<engine::Template> weaponButtonPrefab;
  int turnForAdsGun = 3;  // turns granted by one rewarded video

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void Init(std::function<void()> onClose);
  void Show();
  void OnClickClose();
  void OnCloseSuccess();

  void SelectAButton(int buttonID);
  // The SelectNewGun listener: a boxed gun index.
  void SelectAButton(const EventParam& param);
  void UnLockAButton(int buttonID);
  void LockAButton(int buttonID);
  void WeaponMenuSlide(bool show);
  // Waits 0.5 s, then hides the first child of the menu object.
  engine::Coroutine TurnOfThisMenu();

  // Whether gun `gun` is a reward gun the player owns.
  static bool IsOwnedRewardGun(GunName gun);

 private:
  bool ValidIndex(int id, const char* what) const;
  bool _listening = false;
};
