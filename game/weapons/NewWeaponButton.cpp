/*
 * Draws one gun's card in the weapon shop and turns taps and SelectNewGun events into a new look.
 * SetLock, SetSelect and SetNotSelect change _buttonState together with the frames, icon and
 * overlay, and that state decides whether a tap counts. A tap goes to the shop's SetID first and
 * then marks this card. Colour or dark art depends on PlayerProfile::CurrentGunID() at the moment
 * of drawing, so the profile must be updated before a card is redrawn.
 */
#include "game/weapons/NewWeaponButton.h"

#include <fmt/format.h>

#include "engine/content/Registry.h"
#include "engine/core/Transform.h"
#include "game/ads/AdsController.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/weapons/NewWeaponShopManager.h"

namespace {

// The fields bound with Required are the ones the methods below dereference without a null check.
engine::Registrar reg([] {
  engine::RegisterComponent<NewWeaponButton>("NewWeaponButton")
      .Required("_select", &NewWeaponButton::_select)
      .Required("_notSelect", &NewWeaponButton::_notSelect)
      .Required("_notShow", &NewWeaponButton::_notShow)
      .Field("whiteSelect", &NewWeaponButton::whiteSelect)
      .Field("blackSelect", &NewWeaponButton::blackSelect)
      .Field("whiteNotSelect", &NewWeaponButton::whiteNotSelect)
      .Field("blackNotSelect", &NewWeaponButton::blackNotSelect)
      .Required("_skinIconImage", &NewWeaponButton::_skinIconImage)
      .Required("_button", &NewWeaponButton::_button)
      .Required("unlockTxt", &NewWeaponButton::unlockTxt)
      .Required("nameTxt", &NewWeaponButton::nameTxt)
      .Required("_foreverGun", &NewWeaponButton::_foreverGun)
      .Required("_turnRemainingImage", &NewWeaponButton::_turnRemainingImage);
  engine::RegisterUIAction("NewWeaponButton.OnclickAdsButton", &NewWeaponButton::OnclickAdsButton);
});

constexpr int kFirstGun = 0;

void SetShown(const engine::Ref<engine::Image>& image, bool shown) { image->gameObject()->SetActive(shown); }

void PostVideoNotAvailable() { EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Video not available"); }

}  // namespace

void NewWeaponButton::OnEnable() {
  EventDispatcher::Instance()->RegisterListener(EventID::SelectNewGun, this, &NewWeaponButton::UpdateUIButton);
}

void NewWeaponButton::OnDisable() {
  EventDispatcher::Instance()->RemoveListener(EventID::SelectNewGun, this, &NewWeaponButton::UpdateUIButton);
}

void NewWeaponButton::Init(int id, NewWeaponShopManager* manager, const Gun& gun, WeaponButtonState state, bool reward,
                           int levelUnlock) {
  _buttonId = id;
  _manager = manager;
  currentGun = gun;
  _skinIconImage->sprite = gun.icon;
  nameTxt->text = gun.displayName;
  gunReward = reward;
  // Clearing first keeps a repeated Init from leaving two click handlers on the button.
  _button->onClick.RemoveAllListeners();
  _button->onClick.AddListener(this, [this] { WeaponButtonOnClick(); });
  _buttonState = state;
  // currentGun, gunReward and _buttonId must be set by now, because drawing reads all three.
  // _buttonState is also set directly above since SetLock returns early for the first gun.
  UpdateButtonState(state);
  if (levelUnlock != -1) unlockTxt->text = fmt::format("Unlock after Level {}", levelUnlock);
}

void NewWeaponButton::WeaponButtonOnClick() {
  // A locked card ignores taps, and a selected one has nothing to change.
  if (_buttonState != WeaponButtonState::NotSelected) return;
  if (NewWeaponShopManager* shop = _manager.Get()) shop->SetID(_buttonId, gunReward);
  SetSelect();
}

void NewWeaponButton::UpdateUIButton(const EventParam& param) {
  // The first gun stays as the shop draws it.
  if (_buttonId == kFirstGun) return;
  // The payload must hold an int; std::any_cast throws std::bad_any_cast for any other type.
  const int id = std::any_cast<int>(param);
  if (id == _buttonId) {
    SetSelect();
    return;
  }
  // A try gun has no locked look here. A reward gun that was not chosen falls back to unlocked or
  // locked by ownership, read afresh at each event.
  if (!gunReward) {
    SetNotSelect();
    return;
  }
  NewWeaponShopManager* shop = _manager.Get();
  if (shop && shop->IsOwnedRewardGun(currentGun.gunName))
    SetNotSelect();
  else
    SetLock();
}

bool NewWeaponButton::IsLit() const { return gunReward || _buttonId == PlayerProfile::CurrentGunID(); }

void NewWeaponButton::ApplyLook(bool selected) {
  // Example: with gun 2 in hand, tapping try gun 4 gives blackSelect and blackIcon. Once the
  // current gun ID is 4, the same call gives whiteSelect and the colour icon.
  const bool lit = IsLit();
  _notShow->SetActive(false);
  SetShown(_select, selected);
  SetShown(_notSelect, !selected);
  unlockTxt->gameObject()->SetActive(false);
  (selected ? _select : _notSelect)->sprite =
      selected ? (lit ? whiteSelect : blackSelect) : (lit ? whiteNotSelect : blackNotSelect);
  _skinIconImage->sprite = lit ? currentGun.icon : currentGun.blackIcon;
}

void NewWeaponButton::SetLock() {
  // The first gun is always usable.
  if (_buttonId == kFirstGun) return;
  _buttonState = WeaponButtonState::Lock;
  isUnlockAds = false;
  _notShow->SetActive(true);
  SetShown(_select, false);
  SetShown(_notSelect, false);
  unlockTxt->gameObject()->SetActive(true);
  _skinIconImage->sprite = currentGun.blackIcon;
}

void NewWeaponButton::SetSelect() {
  _buttonState = WeaponButtonState::Selected;
  ApplyLook(true);
}

void NewWeaponButton::SetNotSelect() {
  _buttonState = WeaponButtonState::NotSelected;
  ApplyLook(false);
}

void NewWeaponButton::UpdateButtonState(WeaponButtonState newState) {
  switch (newState) {
    case WeaponButtonState::Lock: SetLock(); break;
    case WeaponButtonState::Selected: SetSelect(); break;
    case WeaponButtonState::NotSelected: SetNotSelect(); break;
  }
}

void NewWeaponButton::OnclickAdsButton() { PlayAds(); }

void NewWeaponButton::PlayAds() {
  AdsController* ads = AdsController::Instances.Get();
  if (!ads) {
    PostVideoNotAvailable();
    return;
  }
  // The result may arrive after this card is gone, so the callback holds a Ref and checks it
  // instead of capturing this.
  engine::Ref<NewWeaponButton> self(this);
  ads->ShowRewardedVideo(
      &PostVideoNotAvailable,
      [self](bool rewarded) {
        if (!rewarded) {
          PostVideoNotAvailable();
          return;
        }
        if (NewWeaponButton* button = self.Get()) button->UnlockGunAds();
      },
      RewardedPositionType::UnlockGun);
}

void NewWeaponButton::UnlockGunAds() { isUnlockAds = true; }

void NewWeaponButton::ShowSelectBorder(bool show) {
  // Changes what is drawn but not _buttonState, so taps are still judged by the earlier state.
  _notShow->SetActive(!show);
  SetShown(_select, !show);
  SetShown(_notSelect, show);
}

void NewWeaponButton::SetForeverGun(bool notForever) { _foreverGun->SetActive(!notForever); }

void NewWeaponButton::SetTurnRemainingAdsGun(int turnAmount) {
  _turnRemainingAmount = turnAmount;
  UpdateTextRemainingTurn();
}

void NewWeaponButton::UpdateTextRemainingTurn() {
  engine::Image* image = _turnRemainingImage.Get();
  engine::Transform* t = image->gameObject()->transform();
  // Writes to the first direct child that has a Text and stops there. An amount of 3 reads "3
  // Turns", while 1 and 0 read "1 Turn" and "0 Turn".
  for (int i = 0; i < t->childCount(); ++i) {
    if (engine::Text* label = t->GetChild(i)->gameObject()->GetComponent<engine::Text>()) {
      label->text = _turnRemainingAmount > 1 ? fmt::format("{} Turns", _turnRemainingAmount)
                                             : fmt::format("{} Turn", _turnRemainingAmount);
      return;
    }
  }
}
