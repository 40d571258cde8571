/*
 * Builds the weapon list and keeps its buttons, the saved gun and the gun in hand in step. Start
 * makes one button per catalogue entry, so a gun's index is also its button's position, and that
 * index is what SelectNewGun events carry. Each such event reaches SelectAButton, which updates
 * every button, saves the choice and tells GunManager. Opening and closing slide an inner panel
 * and post Pause events; the menu object itself stays active after a close, so it goes on
 * following choices made elsewhere.
 */
#include "game/weapons/WeaponSelectManager.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdsController.h"
#include "game/audio/Sound.h"
#include "game/combat/GunManager.h"
#include "game/core/ExtensionClass.h"
#include "game/core/LevelState.h"
#include "game/playerdata/GunPrefs.h"
#include "game/weapons/WeaponButton.h"

namespace {

// ySlide and turnForAdsGun are plain values that can keep their defaults. The Required members are
// used without null tests.
engine::Registrar reg([] {
  engine::RegisterComponent<WeaponSelectManager>("WeaponSelectManager")
      .Required("_closeButton", &WeaponSelectManager::_closeButton)
      .Required("process", &WeaponSelectManager::process)
      .Field("ySlide", &WeaponSelectManager::ySlide)
      .Required("_gunData", &WeaponSelectManager::_gunData)
      .Required("weaponButtonContainer", &WeaponSelectManager::weaponButtonContainer)
      .Required("weaponButtonPrefab", &WeaponSelectManager::weaponButtonPrefab)
      .Field("turnForAdsGun", &WeaponSelectManager::turnForAdsGun);
});

constexpr float kSlideSeconds = 0.7f;
constexpr float kTurnOffSeconds = 0.5f;

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

// Reads the list afresh on each call, so a gun gained a moment ago counts at once. Inside a level
// it comes from that level's key store.
bool WeaponSelectManager::IsOwnedRewardGun(GunName gun) {
  std::vector<GunName> owned;
  if (LevelState* level = LevelState::Current()) {
    owned = level->GunKeys().gunRewardList;
  } else {
    GunPrefs prefs;
    // A GunPrefs made on the spot needs its reward list filled before it is read.
    prefs.ReInitGunRewardList();
    owned = prefs.gunRewardList;
  }
  return std::find(owned.begin(), owned.end(), gun) != owned.end();
}

// Needs _gunData, the container and the template in place. Until it has run the button list is
// empty, and ValidIndex turns every index away.
void WeaponSelectManager::Start() {
  _gunDataLength = static_cast<int>(_gunData->guns.size());
  spriteIcons.clear();
  // Filled in catalogue order, so the same index picks both the gun and its icon below.
  for (int i = 0; i < _gunDataLength; ++i) spriteIcons.push_back(_gunData->guns[static_cast<size_t>(i)].icon);
  if (spriteIcons.empty())
    engine::Log::Error(
        "Drag sprites from path Resources/skinicons to List<Sprite> sprites in UI/WeaponScrollMenu has script "
        "WeaponSelectManager");

  for (int i = 0; i < _gunDataLength; ++i) {
    engine::GameObject* made = engine::Instantiate(*weaponButtonPrefab, weaponButtonContainer->transform());
    WeaponButton* button = made->GetComponent<WeaponButton>();
    if (!button) {
      engine::Log::Error("WeaponSelectManager: the button template has no WeaponButton");
      engine::Object::Destroy(made);
      // Stops instead of skipping, since a skipped entry would shift every later button away from
      // its gun's index. The template is the same for each gun, so the next copy would fail as
      // well.
      break;
    }
    // Lock is only a starting value; Init works out the real state from the saves.
    button->Init(i, this, spriteIcons[static_cast<size_t>(i)], WeaponButtonState::Lock);
    _weaponButtonList.emplace_back(button);
  }

  // Clears earlier handlers first, so one click closes the menu once.
  _closeButton->onClick.RemoveAllListeners();
  _closeButton->onClick.AddListener(this, [this] { OnClickClose(); });
}

void WeaponSelectManager::OnEnable() {
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  if (!_listening) {
    // SelectAButton is overloaded, and the cast picks the version that takes the event payload.
    EventDispatcher::Instance()->RegisterListener(
        EventID::SelectNewGun, this,
        static_cast<void (WeaponSelectManager::*)(const EventParam&)>(&WeaponSelectManager::SelectAButton));
    _listening = true;
  }
}

void WeaponSelectManager::OnDisable() {
  // Lifts the pause even if the menu was switched off without its close button.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  if (_listening) {
    EventDispatcher::Instance()->RemoveListener(
        EventID::SelectNewGun, this,
        static_cast<void (WeaponSelectManager::*)(const EventParam&)>(&WeaponSelectManager::SelectAButton));
    _listening = false;
  }
}

void WeaponSelectManager::Init(std::function<void()> onClose) { _onClose = std::move(onClose); }

// Activating the object comes first, so the listener is in place before the panel slides in.
void WeaponSelectManager::Show() {
  gameObject()->SetActive(true);
  Sound::Play(Sound::Se::UISelect);
  // Posted here as well as in OnEnable: after a close the object is still active, so activating it
  // again is no change and cannot be relied on to pause.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  WeaponMenuSlide(true);
}

void WeaponSelectManager::OnClickClose() {
  // The interstitial's callback is empty and closing does not wait for it, so the menu closes with
  // or without an ads controller.
  if (AdsController* ads = AdsController::Instances.Get())
    ads->ShowInterstitial([] {}, InterstitialPositionType::Close_Shop);
  OnCloseSuccess();
}

// Only the inner panel slides away and the SelectNewGun listener stays registered, so a gun chosen
// in the shop or the try offer still updates these buttons.
void WeaponSelectManager::OnCloseSuccess() {
  engine::Log::Info("Click close");
  Sound::Play(Sound::Se::UISelect);
  WeaponMenuSlide(false);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
}

bool WeaponSelectManager::ValidIndex(int id, const char* what) const {
  // Checks against the buttons actually built, which can be fewer than the guns if Start stopped
  // early.
  if (id >= 0 && id < static_cast<int>(_weaponButtonList.size())) return true;
  engine::Log::ErrorF("WeaponSelectManager.{}: no gun button {} (the list holds {})", what, id,
                      _weaponButtonList.size());
  return false;
}

// std::any_cast needs the exact type: a boxed int works, while a boxed size_t would throw.
void WeaponSelectManager::SelectAButton(const EventParam& param) { SelectAButton(std::any_cast<int>(param)); }

void WeaponSelectManager::SelectAButton(int buttonID) {
  if (!ValidIndex(buttonID, "SelectAButton")) return;
  LevelState* level = LevelState::Current();
  // Declared outside the loop because prefs may refer to it for the rest of the method.
  GunPrefs fallback;
  GunPrefs& prefs = level ? level->GunKeys() : fallback;
  for (int i = 0; i < static_cast<int>(_weaponButtonList.size()); ++i) {
    WeaponButton* button = _weaponButtonList[static_cast<size_t>(i)].Get();
    // A destroyed button is passed over but keeps its slot, so the positions after it still match
    // their guns.
    if (!button) continue;
    const GunName name = button->gunOnThisButton.gunName;
    if (i == buttonID) {
      button->UpdateButtonState(WeaponButtonState::Selected);
      prefs.SaveCurrentGunToPrefs(name);
      // Only a gun owned for good is the one to come back to when ad turns run out.
      const GunName saved = prefs.GetCurrentGunFromPrefs();
      // Choosing a gun that is open only through ad turns leaves the earlier record alone. With
      // owned gun A chosen first and then ad gun B, A stays the one to return to.
      if (IsOwnedRewardGun(saved)) prefs.SetGunBeforeAds(saved);
    } else if (IsOwnedRewardGun(name) || button->isUnlockAds) {
      button->UpdateButtonState(WeaponButtonState::NotSelected);
    } else if (button->buttonState() == WeaponButtonState::Selected) {
      // A gun the player may not pick here was chosen elsewhere (the shop, the try offer); once
      // another gun is chosen it shows locked again, so only one button is ever selected.
      button->UpdateButtonState(WeaponButtonState::Lock);
    }
  }
  // Called once after all the buttons are updated, and also when the chosen button itself no
  // longer exists.
  if (GunManager* guns = GunManager::Instance().Get()) guns->ChangeGun(buttonID);
}

// Changes the button's look and state only; it grants no turns and does not set isUnlockAds.
void WeaponSelectManager::UnLockAButton(int buttonID) {
  if (!ValidIndex(buttonID, "UnLockAButton")) return;
  if (WeaponButton* button = _weaponButtonList[static_cast<size_t>(buttonID)].Get())
    button->UpdateButtonState(WeaponButtonState::NotSelected);
}

// Also clears the gun's ad turns, because the Lock state deletes their stored count.
void WeaponSelectManager::LockAButton(int buttonID) {
  if (!ValidIndex(buttonID, "LockAButton")) return;
  if (WeaponButton* button = _weaponButtonList[static_cast<size_t>(buttonID)].Get())
    button->UpdateButtonState(WeaponButtonState::Lock);
}

void WeaponSelectManager::WeaponMenuSlide(bool show) {
  engine::Log::InfoF("Gun process show {}", BoolText(show));
  engine::RectTransform* panel = process.Get();
  // The panel is inactive after a finished hide, so it must be switched on before it can be seen
  // sliding.
  panel->gameObject()->SetActive(true);
  // A new slide replaces one still under way.
  engine::Tween::Kill(panel);
  // The completion step goes through a Ref, since the panel may be destroyed before the slide
  // ends.
  engine::Ref<engine::RectTransform> slid(panel);
  // Moves from the panel's present y, so a reversed slide carries on from where it was. With
  // ySlide at (0, -900), a hide interrupted at -300 goes back from there to 0.
  engine::Tween::To(
      panel, [panel] { return panel->anchoredPosition.y; }, [panel](float y) { panel->anchoredPosition.y = y; },
      show ? ySlide.x : ySlide.y, kSlideSeconds)
      .OnComplete([slid, show] {
        // Switches the panel off only once it has slid out; doing so at the start would hide the
        // movement.
        if (engine::RectTransform* p = slid.Get()) p->gameObject()->SetActive(show);
      });
}

engine::Coroutine WeaponSelectManager::TurnOfThisMenu() {
  co_await ExtensionClass::GetWaitForSeconds(kTurnOffSeconds);
  // The child count is read after the wait, as children may have come or gone meanwhile.
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(false);
}
