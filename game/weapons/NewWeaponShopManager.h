#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Gun.h"
#include "game/combat/GunData.h"
#include "game/core/EventDispatcher.h"
#include "game/playerdata/GunName.h"
#include "game/weapons/GunLockLevel.h"
#include "game/weapons/WeaponButtonState.h"

namespace engine {
class Template;
}
class NewWeaponButton;

// The weapon shop: holds the gun catalogue and the unlock table that makes guns reward guns (the
// rest are try guns, listed in tryGunList for the try offer), builds one button per gun on swiped
// pages of six and slides its panel in and out. Reward guns are previewed in hand at a tap; a try gun
// is taken through the use-gun button for a rewarded video. The gun previewed becomes the gun in hand
// when the shop closes.
class NewWeaponShopManager : public engine::Behaviour {
 public:
  static constexpr std::string_view firstOpenShop = "user_first_open_shop";

  static constexpr int kGunsPerPage = 6;

  std::shared_ptr<engine::Template> weaponButtonPrefab;  // one gun button (NewWeaponButton)
  std::shared_ptr<GunData> _gunData;                     // the catalogue; gun index = position in it
  std::vector<GunName> tryGunList;                       // try guns; the build appends every gun that is no reward gun
  std::vector<GunLockLevel> gunLockByLevel;              // the unlock table
  std::vector<engine::Ref<engine::GridLayoutGroup>> grids;     // one per page, sized once from the first
  std::vector<engine::Ref<engine::Transform>> menuContainers;  // the pages: page p holds guns 6p..6p+5
  engine::Ref<engine::Button> _closeButton;
  engine::Ref<engine::Button> _useCurrentGunButton;  // watch an ad to take the selected try gun
  engine::Ref<engine::RectTransform> process;        // the sliding panel
  engine::Vector2 ySlide;                            // x: the panel's local y when shown, y: when hidden
  std::vector<std::string> spriteIcons;              // the guns' colour icons, in catalogue order
  // The unlock levels are copied into the catalogue only while the player's level is at most this.
  int maxLevelUnlock = 10;

  // Builds the shop the first time its object is active.
  void Start() override;

  void Show();
  void OnClickClose();
  void OnCloseSuccess();
  void WeaponMenuSlide(bool show);
  void UseGunOnClick();

  // A gun was chosen (by its button, or by the game controller's gun loading with gunReward false).
  void SetID(int id, bool gunReward);
  void SelectAButton(int buttonID);
  // The same with a boxed gun index.
  void SelectAButton(const EventParam& param);
  void UnLockAButton(int buttonID);
  void LockAButton(int buttonID);
  void UseCurrentGun(bool changeGun);
  void ChangeGunTemporary();
  void RecheckGun();
  void UpdateButtonUse();

  WeaponButtonState CheckLockButton(int id);
  // Like CheckLockButton without touching the selection: Lock for a locked reward gun, else NotSelected.
  WeaponButtonState CheckLock(int id);
  bool CheckGunReward(int id) const;
  bool CheckGunLockLevel(GunName gunName) const;
  // The first catalogue entry with that name, or nullptr.
  const Gun* GetGunByName(GunName gName) const;

  void SetLevelUnlock();
  void SetGunPrefAtFirst();
  void LoadGunSprites();
  void InitGunButtons();
  // Cell side (W - 80) / 2 and spacing a fifteenth of it, from the first grid's width W; once per run.
  void SetGridDimension();
  // Waits 0.5 s, then hides the shop's first child.
  engine::Coroutine TurnOfThisMenu();
  // Starts TurnOfThisMenu: the form a control binds.
  void TurnOfThisMenuLater();
  // Whether the player owns this reward gun (the game controller's list, or the store without one).
  bool IsOwnedRewardGun(GunName gun) const;

  int gunCount() const;
  // The state of gun `id`'s button; Lock for an index the shop has no button for.
  WeaponButtonState ButtonState(int id) const;
  // Gun `id`'s button, or nullptr.
  NewWeaponButton* Button(int id) const;
  int currentSelectButton() const { return _currentSelectButton; }
  bool isBuilt() const { return _built; }

 private:
  bool ValidIndex(int id) const;

  int _currentSelectButton = 0;
  int _gunDataLength = 0;
  std::vector<engine::Ref<NewWeaponButton>> _weaponButtonList;  // list position = gun index
  bool _setGrid = false;
  bool _built = false;
};
