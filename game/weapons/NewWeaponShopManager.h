#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Gun.h"
#include "game/combat/GunData.h"
#include "game/playerdata/GunName.h"
#include "game/weapons/GunLockLevel.h"
#include "game/weapons/WeaponButtonState.h"

// The weapon shop: holds the gun catalogue and the unlock table that makes guns reward guns (the
// rest are try guns, listed in tryGunList for the try offer), keeps one button state per gun and
// slides its panel in and out. The choice made in the shop becomes the gun in hand when it closes.
class NewWeaponShopManager : public engine::Behaviour {
 public:
  static constexpr std::string_view firstOpenShop = "user_first_open_shop";

  std::shared_ptr<GunData> _gunData;         // the catalogue; gun index = position in it
  std::vector<GunName> tryGunList;           // try guns; the build appends every gun that is no reward gun
  std::vector<GunLockLevel> gunLockByLevel;  // the unlock table
  engine::Ref<engine::RectTransform> process;  // the sliding panel
  engine::Vector2 ySlide;                      // x: the panel's local y when shown, y: when hidden
  engine::Ref<engine::GameObject> _useCurrentGunButton;
  // The unlock levels are copied into the catalogue only while the player's level is at most this.
  int maxLevelUnlock = 10;

  // Builds the shop the first time its object is active.
  void Start() override;

  void Show();
  void OnClickClose();
  void OnCloseSuccess();
  void WeaponMenuSlide(bool show);

  // A gun was chosen (by its button, or by the game controller's gun loading with gunReward false).
  void SetID(int id, bool gunReward);
  void SelectAButton(int buttonID);
  void UnLockAButton(int buttonID);
  void LockAButton(int buttonID);
  void UseCurrentGun(bool changeGun);
  void ChangeGunTemporary();
  void RecheckGun();
  void UpdateButtonUse();

  WeaponButtonState CheckLockButton(int id);
  bool CheckGunReward(int id) const;
  bool CheckGunLockLevel(GunName gunName) const;
  // The first catalogue entry with that name, or nullptr.
  const Gun* GetGunByName(GunName gName) const;

  void SetLevelUnlock();
  void SetGunPrefAtFirst();

  int gunCount() const;
  // The state of gun `id`'s button; Lock for an index the shop has no button for.
  WeaponButtonState ButtonState(int id) const;
  int currentSelectButton() const { return _currentSelectButton; }
  bool isBuilt() const { return _built; }

 private:
  void InitGunButtons();
  bool ValidIndex(int id) const;
  bool IsOwnedRewardGun(GunName gun) const;

  int _currentSelectButton = 0;
  int _gunDataLength = 0;
  // One per gun index: what each gun button shows (its look comes with the button itself).
  std::vector<WeaponButtonState> _buttonStates;
  bool _built = false;
};
