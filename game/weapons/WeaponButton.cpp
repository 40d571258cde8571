/*
 * Runs one gun's button: its lock, selected and unselected looks, and the video that unlocks it
 * for some turns. Init binds the button to a catalogue index, reads the stored turn count and the
 * saved gun, and picks the first state from them. After that a click only posts SelectNewGun or
 * starts an ad, and the owning WeaponSelectManager answers the event by setting the states of all
 * its buttons. The stored turn key and isUnlockAds change together with the ad buttons, so locking
 * a button also discards its turns.
 */
#include "game/weapons/WeaponButton.h"

#include <fmt/format.h>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsController.h"
#include "game/combat/GunManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/LevelState.h"
#include "game/playerdata/GunPrefs.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/weapons/WeaponSelectManager.h"

namespace {

// Entries of _adsButtons may be empty and are tested before use. The Required members are
// dereferenced directly.
engine::Registrar reg([] {
  engine::RegisterComponent<WeaponButton>("WeaponButton")
      .Required("_select", &WeaponButton::_select)
      .Required("_notSelect", &WeaponButton::_notSelect)
      .Required("_notShow", &WeaponButton::_notShow)
      .Required("_skinIconImage", &WeaponButton::_skinIconImage)
      .Required("_button", &WeaponButton::_button)
      .Field("_adsButtons", &WeaponButton::_adsButtons)
      .Required("_foreverGun", &WeaponButton::_foreverGun)
      .Required("_turnRemainingImage", &WeaponButton::_turnRemainingImage);
});

void Show(const engine::Ref<engine::GameObject>& object, bool show) { object->SetActive(show); }

void PostVideoNotAvailable() { EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Video not available"); }

}  // namespace

// Call once per button, since a second call would add the click handlers again. The given state is
// provisional: the last step replaces it with one worked out from the saves.
void WeaponButton::Init(int id, WeaponSelectManager* manager, const std::string& icon, WeaponButtonState state) {
  _manager = manager;
  _buttonId = id;
  _icon = icon;
  _skinIconImage->sprite = icon;
  _button->onClick.AddListener(this, [this] { OnclickSkinButton(); });
  for (auto& ads : _adsButtons)
    if (engine::Button* button = ads.Get()) button->onClick.AddListener(this, [this] { OnclickAdsButton(); });

  _buttonState = state;
  // The range test comes before the cast to size_t, where a negative id would turn into a huge
  // index. An id outside the catalogue leaves gunOnThisButton at its default.
  if (manager && id >= 0 && id < static_cast<int>(manager->_gunData->guns.size()))
    gunOnThisButton = manager->_gunData->guns[static_cast<size_t>(id)];
  // Has to be set before any state update, because locking deletes the entry under this key.
  KEY_TURN_ADS = GunPrefs::GunAdsKey(gunOnThisButton.gunName);

  // The weapon shop marks every gun the player does not own with -1 when it is first built; that
  // marker is not turns bought with a video, so only a count of zero or more unlocks the button.
  if (engine::KeyValueStore::Instance().HasKey(KEY_TURN_ADS) && SDKPlayerPrefs::GetInt(KEY_TURN_ADS, 0) >= 0) {
    // A stored 2 unlocks the button with two turns, and a stored 0 still counts as unlocked. With
    // -1 or no entry this block is skipped.
    isUnlockAds = true;
    EnableAdsButton(false);
    _turnRemainingAmount = SDKPlayerPrefs::GetInt(KEY_TURN_ADS, 0);
    SDKPlayerPrefs::SetInt(KEY_TURN_ADS, _turnRemainingAmount);
    UpdateTextRemainingTurn();
  }

  GunPrefs fallback;
  LevelState* level = LevelState::Current();
  const GunName saved = level ? level->GunKeys().GetCurrentGunFromPrefs() : fallback.GetCurrentGunFromPrefs();
  // The saved gun is tested first, so it shows as selected even when it is neither owned nor
  // unlocked by a video. The others are open if owned or unlocked, and locked otherwise.
  if (gunOnThisButton.gunName == saved)
    UpdateButtonState(WeaponButtonState::Selected);
  else if (WeaponSelectManager::IsOwnedRewardGun(gunOnThisButton.gunName) || isUnlockAds)
    UpdateButtonState(WeaponButtonState::NotSelected);
  else
    UpdateButtonState(WeaponButtonState::Lock);
}

// Does not change the button's own state. The manager's SelectNewGun listener does that, so the
// previously selected button is updated in the same pass.
void WeaponButton::OnclickSkinButton() {
  switch (_buttonState) {
    case WeaponButtonState::NotSelected:
      EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, _buttonId);
      break;
    // A tap on a locked gun does the same as its ad buttons.
    case WeaponButtonState::Lock: PlayAds(); break;
    case WeaponButtonState::Selected: break;
  }
}

void WeaponButton::OnclickAdsButton() { PlayAds(); }

// More than a change of look: through EnableAdsButton(true) it deletes the stored turn count, so a
// gun with 2 turns left loses them.
void WeaponButton::SetLock() {
  _buttonState = WeaponButtonState::Lock;
  Show(_notShow, true);
  Show(_select, false);
  Show(_notSelect, false);
  isUnlockAds = false;
  EnableAdsButton(true);
  // Under the lock overlay the gun shows dark when it has a dark icon.
  if (!gunOnThisButton.blackIcon.empty()) _skinIconImage->sprite = gunOnThisButton.blackIcon;
}

// Leaves isUnlockAds, the turn key and the ad buttons alone, so a gun unlocked by video keeps its
// turns while selected.
void WeaponButton::SetSelect() {
  _buttonState = WeaponButtonState::Selected;
  Show(_notShow, false);
  Show(_select, true);
  Show(_notSelect, false);
  _skinIconImage->sprite = _icon;
}

void WeaponButton::SetNotSelect() {
  _buttonState = WeaponButtonState::NotSelected;
  Show(_notShow, false);
  Show(_select, false);
  Show(_notSelect, true);
  // Puts the colour icon back, which SetLock may have swapped for the dark one.
  _skinIconImage->sprite = _icon;
}

void WeaponButton::UpdateButtonState(WeaponButtonState newState) {
  switch (newState) {
    case WeaponButtonState::Lock: SetLock(); break;
    case WeaponButtonState::Selected: SetSelect(); break;
    case WeaponButtonState::NotSelected: SetNotSelect(); break;
  }
}

void WeaponButton::PlayAds() {
  AdsController* ads = AdsController::Instances.Get();
  if (!ads) {
    PostVideoNotAvailable();
    return;
  }
  // The button can be destroyed while the video plays. The callback then finds an empty Ref and
  // the reward has no effect.
  engine::Ref<WeaponButton> self(this);
  ads->ShowRewardedVideo(
      PostVideoNotAvailable,
      [self](bool gotRewarded) {
        if (!gotRewarded) {
          PostVideoNotAvailable();
          return;
        }
        if (WeaponButton* button = self.Get()) button->UnlockGunAds();
      },
      RewardedPositionType::UnlockGun);
}

// Stores the new turn count before equipping the gun and announcing it. The flag matters later:
// when another gun is chosen, SelectAButton sees isUnlockAds and shows this button as unselected
// instead of locked.
void WeaponButton::UnlockGunAds() {
  isUnlockAds = true;
  EnableAdsButton(false);
  WeaponSelectManager* manager = _manager.Get();
  // Sets the count and does not add to it: with the manager's default of 3, the button reads "3
  // Turns" whatever was stored before.
  SetTurnRemainingAdsGun(manager ? manager->turnForAdsGun : 0);
  if (GunManager* guns = GunManager::Instance().Get()) guns->ChangeGun(_buttonId);
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, _buttonId);
}

// The argument says whether the unlock offer is shown, so true belongs to a locked gun and false
// to an unlocked one.
void WeaponButton::EnableAdsButton(bool unlock) {
  _turnRemainingImage->gameObject()->SetActive(!unlock);
  for (auto& ads : _adsButtons)
    if (engine::Button* button = ads.Get()) button->gameObject()->SetActive(unlock);
  // The empty-key test covers calls made before Init has built the key.
  if (unlock && !KEY_TURN_ADS.empty()) engine::KeyValueStore::Instance().DeleteKey(KEY_TURN_ADS);
}

// Field, stored value and label change together here, so the label always matches what the next
// Init will read.
void WeaponButton::SetTurnRemainingAdsGun(int turnAmount) {
  _turnRemainingAmount = turnAmount;
  SDKPlayerPrefs::SetInt(KEY_TURN_ADS, turnAmount);
  UpdateTextRemainingTurn();
}

void WeaponButton::UpdateTextRemainingTurn() {
  engine::Text* label = _turnRemainingImage->GetComponentInChildren<engine::Text>(true);
  if (!label) return;
  // Only counts above one take the plural: 3 gives "3 Turns", 1 gives "1 Turn".
  label->text = _turnRemainingAmount > 1 ? fmt::format("{} Turns", _turnRemainingAmount)
                                         : fmt::format("{} Turn", _turnRemainingAmount);
}

void WeaponButton::SetForeverGun(bool notForever) { Show(_foreverGun, !notForever); }
