#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/combat/Gun.h"
#include "game/core/EventDispatcher.h"
#include "game/weapons/WeaponButtonState.h"

class NewWeaponShopManager;

// One gun on a page of the weapon shop: a card with two frames (selected / not), the gun's icon, a lock
// overlay with the unlock level, and a badge. A card is lit (colour frame and icon) when its gun is a
// reward gun or the gun in hand; an unowned try gun shows the dark frame and silhouette.
class NewWeaponButton : public engine::Behaviour {
 public:
  bool gunReward = false;
  engine::Ref<engine::Image> _select;        // selection frame
  engine::Ref<engine::Image> _notSelect;     // frame when not selected
  engine::Ref<engine::GameObject> _notShow;  // lock overlay
  // Frame sprites: white for a usable gun, black for a try gun not in hand.
  std::string whiteSelect, blackSelect, whiteNotSelect, blackNotSelect;
  engine::Ref<engine::Image> _skinIconImage;
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Text> unlockTxt;  // "Unlock after Level {0}", shown only while locked
  engine::Ref<engine::Text> nameTxt;    // the gun's display name, shown in every state
  bool isUnlockAds = false;
  engine::Ref<engine::GameObject> _foreverGun;     // badge
  engine::Ref<engine::Image> _turnRemainingImage;  // remaining turns, with a text child
  int _turnRemainingAmount = 0;
  Gun currentGun;

  void OnEnable() override;
  void OnDisable() override;

  void Init(int id, NewWeaponShopManager* manager, const Gun& gun, WeaponButtonState state, bool reward,
            int levelUnlock);
  void WeaponButtonOnClick();
  // SelectNewGun listener while enabled: the payload is a gun index.
  void UpdateUIButton(const EventParam& param);

  void SetLock();
  void SetSelect();
  void SetNotSelect();
  // Lock, Selected or NotSelected; any other value does nothing.
  void UpdateButtonState(WeaponButtonState newState);

  void OnclickAdsButton();
  void PlayAds();
  void UnlockGunAds();
  // Lock overlay and selection frame when `show` is false, the unselected frame when true.
  void ShowSelectBorder(bool show);
  // The badge shows when `notForever` is false.
  void SetForeverGun(bool notForever);
  void SetTurnRemainingAdsGun(int turnAmount);
  void UpdateTextRemainingTurn();

  int buttonId() const { return _buttonId; }
  WeaponButtonState buttonState() const { return _buttonState; }
  // Colour frame and icon: a reward gun, or the gun in hand.
  bool IsLit() const;

 private:
  void ApplyLook(bool selected);

  int _buttonId = 0;
  engine::Ref<NewWeaponShopManager> _manager;
  WeaponButtonState _buttonState = WeaponButtonState::Lock;
};
