#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/combat/Gun.h"
#include "game/weapons/WeaponButtonState.h"

class WeaponSelectManager;

// One gun in the weapon list menu. A locked gun can be unlocked for a number of turns by watching a
// rewarded video; the turns left live under the gun's "_ADS" key (KEY_TURN_ADS) and on the button.
class WeaponButton : public engine::Behaviour {
 public:
  // The three visual layers: selected frame, unselected frame, lock overlay.
  engine::Ref<engine::GameObject> _select;
  engine::Ref<engine::GameObject> _notSelect;
  engine::Ref<engine::GameObject> _notShow;
  engine::Ref<engine::Image> _skinIconImage;
  engine::Ref<engine::Button> _button;
  // Offer a rewarded video for the gun; shown only while it is locked.
  std::vector<engine::Ref<engine::Button>> _adsButtons;
  bool isUnlockAds = false;
  engine::Ref<engine::GameObject> _foreverGun;
  // Shows the turns left through its text child; hidden while locked.
  engine::Ref<engine::Image> _turnRemainingImage;

  Gun gunOnThisButton;
  std::string KEY_TURN_ADS;  // gun name + "_ADS", empty until Init

  void Init(int id, WeaponSelectManager* manager, const std::string& icon, WeaponButtonState state);

  void OnclickSkinButton();
  void OnclickAdsButton();

  void SetLock();
  void SetSelect();
  void SetNotSelect();
  // Other values do nothing.
  void UpdateButtonState(WeaponButtonState newState);

  void PlayAds();
  void UnlockGunAds();
  // unlock true: the ad buttons show (and the "_ADS" key goes); false: the turn image shows.
  void EnableAdsButton(bool unlock);
  void SetTurnRemainingAdsGun(int turnAmount);
  void UpdateTextRemainingTurn();
  // The badge shows when notForever is false.
  void SetForeverGun(bool notForever);

  int turnRemainingAmount() const { return _turnRemainingAmount; }
  int buttonId() const { return _buttonId; }
  WeaponButtonState buttonState() const { return _buttonState; }

 private:
  int _turnRemainingAmount = 0;
  int _buttonId = 0;
  engine::Ref<WeaponSelectManager> _manager;
  WeaponButtonState _buttonState = WeaponButtonState::Lock;
  std::string _icon;
};
