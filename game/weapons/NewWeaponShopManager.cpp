#include "game/weapons/NewWeaponShopManager.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdsController.h"
#include "game/audio/Sound.h"
#include "game/combat/GunManager.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/GunPrefs.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/playerdata/UserData.h"
#include "game/services/SDKPlayerPrefs.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<NewWeaponShopManager>("NewWeaponShopManager")
      .Field("_gunData", &NewWeaponShopManager::_gunData)
      .Field("tryGunList", &NewWeaponShopManager::tryGunList)
      .Field("gunLockByLevel", &NewWeaponShopManager::gunLockByLevel)
      .Field("process", &NewWeaponShopManager::process)
      .Field("ySlide", &NewWeaponShopManager::ySlide)
      .Field("_useCurrentGunButton", &NewWeaponShopManager::_useCurrentGunButton)
      .Field("maxLevelUnlock", &NewWeaponShopManager::maxLevelUnlock);
});

constexpr float kSlideSeconds = 0.7f;
constexpr int kAdsKeyNotOwned = -1;

const char* BoolText(bool value) { return value ? "True" : "False"; }

// The saved gun, through the game controller when there is one (it owns the gun keys).
GunName SavedGun() {
  if (Manager* manager = Manager::Instance.Get()) return manager->GetCurrentGunFromPrefs();
  return GunPrefs().GetCurrentGunFromPrefs();
}

void SaveGun(GunName gun) {
  if (Manager* manager = Manager::Instance.Get()) {
    manager->SaveCurrentGunToPrefs(gun);
    return;
  }
  GunPrefs().SaveCurrentGunToPrefs(gun);
}

void ShowInHand(int index) {
  if (GunManager* guns = GunManager::Instance().Get()) guns->ChangeGun(index);
}

}  // namespace

void NewWeaponShopManager::Start() {
  _gunDataLength = gunCount();
  _buttonStates.clear();
  SetGunPrefAtFirst();
  SetLevelUnlock();
  InitGunButtons();
  _built = true;
}

int NewWeaponShopManager::gunCount() const { return _gunData ? static_cast<int>(_gunData->guns.size()) : 0; }

bool NewWeaponShopManager::ValidIndex(int id) const { return id >= 0 && id < gunCount(); }

bool NewWeaponShopManager::IsOwnedRewardGun(GunName gun) const {
  std::vector<GunName> owned;
  if (Manager* manager = Manager::Instance.Get()) {
    owned = manager->gunRewardList;
  } else {
    GunPrefs prefs;
    prefs.ReInitGunRewardList();
    owned = prefs.gunRewardList;
  }
  return std::find(owned.begin(), owned.end(), gun) != owned.end();
}

void NewWeaponShopManager::SetGunPrefAtFirst() {
  if (SDKPlayerPrefs::GetInt(firstOpenShop, 1) == 0) return;
  const GunName saved = SavedGun();
  for (int i = 1; i < gunCount(); ++i) {
    const GunName name = _gunData->guns[static_cast<size_t>(i)].gunName;
    if (!IsOwnedRewardGun(name)) SDKPlayerPrefs::SetInt(GunPrefs::GunAdsKey(name), kAdsKeyNotOwned);
    if (name == saved) {
      _currentSelectButton = i;
      PlayerProfile::SetCurrentGunID(i);
    }
  }
  SDKPlayerPrefs::SetInt(firstOpenShop, 0);
}

void NewWeaponShopManager::SetLevelUnlock() {
  if (!_gunData || UserData::CurrentLevel() > maxLevelUnlock) return;
  for (const GunLockLevel& row : gunLockByLevel) {
    auto it = std::find_if(_gunData->guns.begin(), _gunData->guns.end(),
                           [&](const Gun& gun) { return gun.gunName == row.name; });
    if (it != _gunData->guns.end()) it->levelUnlock = row.level;
  }
}

void NewWeaponShopManager::InitGunButtons() {
  for (int i = 0; i < gunCount(); ++i) {
    const WeaponButtonState state = CheckLockButton(i);
    const bool reward = CheckGunReward(i);
    // The first gun's button is never locked.
    _buttonStates.push_back(i == 0 && state == WeaponButtonState::Lock ? WeaponButtonState::NotSelected : state);
    if (!reward) tryGunList.push_back(_gunData->guns[static_cast<size_t>(i)].gunName);
  }
}

WeaponButtonState NewWeaponShopManager::CheckLockButton(int id) {
  if (!ValidIndex(id)) return WeaponButtonState::Lock;
  const GunName name = _gunData->guns[static_cast<size_t>(id)].gunName;
  if (engine::KeyValueStore::Instance().HasKey(GunPrefs::GunAdsKey(name))) engine::Log::Info("check state not select");
  WeaponButtonState result = WeaponButtonState::NotSelected;
  if (CheckGunLockLevel(name) && !IsOwnedRewardGun(name)) {
    engine::Log::Info("check state lock");
    result = WeaponButtonState::Lock;
  }
  if (name == SavedGun()) {
    engine::Log::Info("check state select");
    _currentSelectButton = id;
    UseCurrentGun(false);
    return WeaponButtonState::Selected;
  }
  return result;
}

bool NewWeaponShopManager::CheckGunReward(int id) const {
  if (!ValidIndex(id)) return false;
  const GunName name = _gunData->guns[static_cast<size_t>(id)].gunName;
  return name == GunName::PISTON1 || CheckGunLockLevel(name);
}

bool NewWeaponShopManager::CheckGunLockLevel(GunName gunName) const {
  return std::any_of(gunLockByLevel.begin(), gunLockByLevel.end(),
                     [gunName](const GunLockLevel& row) { return row.name == gunName; });
}

const Gun* NewWeaponShopManager::GetGunByName(GunName gName) const {
  if (!_gunData) return nullptr;
  for (const Gun& gun : _gunData->guns)
    if (gun.gunName == gName) return &gun;
  return nullptr;
}

WeaponButtonState NewWeaponShopManager::ButtonState(int id) const {
  if (id < 0 || id >= static_cast<int>(_buttonStates.size())) return WeaponButtonState::Lock;
  return _buttonStates[static_cast<size_t>(id)];
}

void NewWeaponShopManager::Show() {
  gameObject()->SetActive(true);
  Sound::Play(Sound::Se::UISelect);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  WeaponMenuSlide(true);
}

void NewWeaponShopManager::OnClickClose() {
  if (AdsController* ads = AdsController::Instances.Get())
    ads->ShowInterstitial([] {}, InterstitialPositionType::Close_Shop);
  OnCloseSuccess();
}

void NewWeaponShopManager::OnCloseSuccess() {
  engine::Log::Info("Click close");
  Sound::Play(Sound::Se::UISelect);
  WeaponMenuSlide(false);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
}

void NewWeaponShopManager::WeaponMenuSlide(bool show) {
  engine::Log::InfoF("Gun process show {}", BoolText(show));
  engine::RectTransform* panel = process.Get();
  if (panel) panel->gameObject()->SetActive(true);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, show);
  SelectAButton(PlayerProfile::CurrentGunID());
  if (!show) RecheckGun();
  if (!panel) return;
  // A new slide replaces one still under way.
  engine::Tween::Kill(panel);
  engine::Ref<engine::RectTransform> slid(panel);
  engine::Tween::To(
      panel, [panel] { return panel->anchoredPosition.y; }, [panel](float y) { panel->anchoredPosition.y = y; },
      show ? ySlide.x : ySlide.y, kSlideSeconds)
      .OnComplete([slid, show] {
        if (engine::RectTransform* p = slid.Get()) p->gameObject()->SetActive(show);
      });
}

void NewWeaponShopManager::SetID(int id, bool gunReward) {
  _currentSelectButton = id;
  for (size_t i = 0; i < _buttonStates.size(); ++i) {
    if (static_cast<int>(i) == id || _buttonStates[i] != WeaponButtonState::Selected) continue;
    _buttonStates[i] = WeaponButtonState::NotSelected;
    break;
  }
  if (gunReward || id == PlayerProfile::CurrentGunID()) ChangeGunTemporary();
  UpdateButtonUse();
}

void NewWeaponShopManager::SelectAButton(int buttonID) {
  for (size_t i = 0; i < _buttonStates.size(); ++i) {
    if (static_cast<int>(i) == buttonID)
      _buttonStates[i] = WeaponButtonState::Selected;
    else if (_buttonStates[i] == WeaponButtonState::Selected)
      _buttonStates[i] = WeaponButtonState::NotSelected;
  }
  UpdateButtonUse();
}

void NewWeaponShopManager::UnLockAButton(int buttonID) {
  if (buttonID >= 0 && buttonID < static_cast<int>(_buttonStates.size()))
    _buttonStates[static_cast<size_t>(buttonID)] = WeaponButtonState::NotSelected;
}

void NewWeaponShopManager::LockAButton(int buttonID) {
  // The first gun's button is never locked.
  if (buttonID > 0 && buttonID < static_cast<int>(_buttonStates.size()))
    _buttonStates[static_cast<size_t>(buttonID)] = WeaponButtonState::Lock;
}

void NewWeaponShopManager::UseCurrentGun(bool changeGun) {
  PlayerProfile::SetCurrentGunID(_currentSelectButton);
  engine::Log::InfoF("use gun {} to {}", _currentSelectButton, PlayerProfile::CurrentGunID());
  if (!ValidIndex(_currentSelectButton)) return;
  SaveGun(_gunData->guns[static_cast<size_t>(_currentSelectButton)].gunName);
  if (changeGun) {
    ShowInHand(_currentSelectButton);
    EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, PlayerProfile::CurrentGunID());
  }
}

void NewWeaponShopManager::ChangeGunTemporary() {
  PlayerProfile::SetTempGunID(_currentSelectButton);
  if (ValidIndex(_currentSelectButton)) ShowInHand(_currentSelectButton);
}

void NewWeaponShopManager::RecheckGun() {
  const int temp = PlayerProfile::TempGunID();
  PlayerProfile::SetCurrentGunID(temp);
  _currentSelectButton = temp;
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, temp);
}

void NewWeaponShopManager::UpdateButtonUse() {
  engine::GameObject* button = _useCurrentGunButton.Get();
  if (!button) return;
  button->SetActive(_currentSelectButton != PlayerProfile::CurrentGunID() && !CheckGunReward(_currentSelectButton));
}
