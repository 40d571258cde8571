/*
 * Runs the weapon shop: builds a card per catalogue gun, tracks which one is chosen, and moves
 * that choice into the profile, the saved gun and the player's hand. Three indices carry the flow:
 * _currentSelectButton is the card chosen, TempGunID the gun previewed, CurrentGunID the gun in
 * use. A tap reaches SetID, which previews reward guns through ChangeGunTemporary; try guns wait
 * for UseGunOnClick and its rewarded video, which ends in UseCurrentGun. Closing slides the panel
 * out and RecheckGun turns the previewed index into the current one. Cards follow by listening to
 * SelectNewGun, which is posted after the profile has changed.
 */
#include "game/weapons/NewWeaponShopManager.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ContentCheck.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/ads/AdsController.h"
#include "game/audio/Sound.h"
#include "game/combat/GunManager.h"
#include "game/core/ExtensionClass.h"
#include "game/core/LevelState.h"
#include "game/playerdata/GunPrefs.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/playerdata/UserData.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/weapons/NewWeaponButton.h"

namespace {

// weaponButtonPrefab, _gunData, _closeButton and process are dereferenced without a check, so they
// must be bound. The lists may be empty: InitGunButtons and SetGridDimension log that and return.
engine::Registrar reg([] {
  engine::RegisterComponent<NewWeaponShopManager>("NewWeaponShopManager")
      .Required("weaponButtonPrefab", &NewWeaponShopManager::weaponButtonPrefab)
      .Required("_gunData", &NewWeaponShopManager::_gunData)
      .Field("tryGunList", &NewWeaponShopManager::tryGunList)
      .Field("gunLockByLevel", &NewWeaponShopManager::gunLockByLevel)
      .Field("grids", &NewWeaponShopManager::grids)
      .Field("menuContainers", &NewWeaponShopManager::menuContainers)
      .Required("_closeButton", &NewWeaponShopManager::_closeButton)
      .Required("_useCurrentGunButton", &NewWeaponShopManager::_useCurrentGunButton)
      .Required("process", &NewWeaponShopManager::process)
      .Field("ySlide", &NewWeaponShopManager::ySlide)
      .Field("maxLevelUnlock", &NewWeaponShopManager::maxLevelUnlock);
  engine::RegisterUIAction("NewWeaponShopManager.TurnOfThisMenu", &NewWeaponShopManager::TurnOfThisMenuLater);
  // A missing icon would only show as a blank card at run time.
  engine::RegisterContentChecker("weapon shop icons", [] {
    auto data = engine::Resources::Load<GunData>(GunData::kResourcePath);
    if (!data) return;  // the catalogue's own checker reports it
    const std::string file = std::string("resources/") + GunData::kResourcePath + ".json";
    for (size_t i = 0; i < data->guns.size(); ++i) {
      const Gun& gun = data->guns[i];
      // Both pictures are checked because a card switches between them as its gun goes in and out
      // of hand. The first bad path throws, with a pointer such as /guns/3/blackIcon, so later
      // ones show up after it is corrected.
      for (auto [field, sprite] : {std::pair{"icon", &gun.icon}, std::pair{"blackIcon", &gun.blackIcon}}) {
        if (!sprite->empty() && engine::Resources::Load<engine::Texture>(*sprite)) continue;
        throw engine::ContentError(file, "/guns/" + std::to_string(i) + "/" + field,
                                   "expected the resource path of a PNG picture of the gun (\"" + *sprite +
                                       "\" is none; drumlin-icongen draws them under Textures/Guns)");
      }
    }
  });
});

constexpr float kSlideSeconds = 0.7f;
constexpr float kTurnOffSeconds = 0.5f;
// Written under a gun's ads key on the first opening when the gun is not in the owned list.
constexpr int kAdsKeyNotOwned = -1;
// Room the page keeps beside two cells, and cells per gap.
constexpr float kGridMargin = 80.0f;
constexpr float kCellsPerGap = 15.0f;

const char* BoolText(bool value) { return value ? "True" : "False"; }

// The saved gun, through the game controller when there is one (it owns the gun keys).
GunName SavedGun() {
  if (LevelState* level = LevelState::Current()) return level->GunKeys().GetCurrentGunFromPrefs();
  return GunPrefs().GetCurrentGunFromPrefs();
}

// Must choose its store the same way as SavedGun, or a gun saved here would not be the one read
// back.
void SaveGun(GunName gun) {
  if (LevelState* level = LevelState::Current()) {
    level->GunKeys().SaveCurrentGunToPrefs(gun);
    return;
  }
  GunPrefs().SaveCurrentGunToPrefs(gun);
}

// Changes the gun held without saving anything; does nothing while there is no GunManager.
void ShowInHand(int index) {
  if (GunManager* guns = GunManager::Instance().Get()) guns->ChangeGun(index);
}

void PostVideoNotAvailable() { EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Video not available"); }

}  // namespace

// The order matters: unlock levels must be in the catalogue before InitGunButtons copies each gun
// into its card. The card list is emptied first because a card's position in it has to equal its
// gun index.
void NewWeaponShopManager::Start() {
  _gunDataLength = gunCount();
  _weaponButtonList.clear();
  LoadGunSprites();
  SetGunPrefAtFirst();
  SetLevelUnlock();
  InitGunButtons();
  _closeButton->onClick.RemoveAllListeners();
  _closeButton->onClick.AddListener(this, [this] { OnClickClose(); });
  _useCurrentGunButton->onClick.RemoveAllListeners();
  _useCurrentGunButton->onClick.AddListener(this, [this] { UseGunOnClick(); });
  _built = true;
}

int NewWeaponShopManager::gunCount() const { return static_cast<int>(_gunData->guns.size()); }

bool NewWeaponShopManager::ValidIndex(int id) const { return id >= 0 && id < gunCount(); }

// With a controller its list in memory is used; without one a temporary GunPrefs has to load its
// list before it can be searched.
bool NewWeaponShopManager::IsOwnedRewardGun(GunName gun) const {
  std::vector<GunName> owned;
  if (LevelState* level = LevelState::Current()) {
    owned = level->GunKeys().gunRewardList;
  } else {
    GunPrefs prefs;
    prefs.ReInitGunRewardList();
    owned = prefs.gunRewardList;
  }
  return std::find(owned.begin(), owned.end(), gun) != owned.end();
}

void NewWeaponShopManager::LoadGunSprites() {
  spriteIcons.clear();
  for (const Gun& gun : _gunData->guns) spriteIcons.push_back(gun.icon);
  if (spriteIcons.empty())
    engine::Log::Error(
        "Drag sprites from path Resources/skinicons to List<Sprite> sprites in UI/WeaponScrollMenu has script "
        "WeaponSelectManager");
}

void NewWeaponShopManager::SetGunPrefAtFirst() {
  // A missing flag reads as 1, so the body runs on the first opening; the 0 stored at the end
  // makes later calls return here.
  if (SDKPlayerPrefs::GetInt(firstOpenShop, 1) == 0) return;
  const GunName saved = SavedGun();
  // Starts at 1, so gun 0 gets no ads key. If gun 0 is the saved gun, nothing matches and
  // _currentSelectButton keeps its value.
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
  // With maxLevelUnlock at 10, a player on level 10 still gets the table's levels, while on level
  // 11 the catalogue's own levelUnlock values stay.
  if (UserData::CurrentLevel() > maxLevelUnlock) return;
  for (const GunLockLevel& row : gunLockByLevel) {
    auto it = std::find_if(_gunData->guns.begin(), _gunData->guns.end(),
                           [&](const Gun& gun) { return gun.gunName == row.name; });
    // Writes into the catalogue object itself, so other holders of the same GunData see the level
    // too. A row whose name is not in the catalogue is skipped.
    if (it != _gunData->guns.end()) it->levelUnlock = row.level;
  }
}

void NewWeaponShopManager::InitGunButtons() {
  // Without this exit, the fallback to the last page below would call back() on an empty vector.
  if (gunCount() > 0 && menuContainers.empty()) {
    engine::Log::ErrorF("Weapon shop \"{}\": no page; the shop shows no guns", gameObject()->name());
    return;
  }
  for (int i = 0; i < gunCount(); ++i) {
    // Integer division by six: guns 0 to 5 go on page 0, gun 6 starts page 1.
    const size_t page = static_cast<size_t>(i / kGunsPerPage);
    engine::Transform* container = page < menuContainers.size() ? menuContainers[page].Get() : nullptr;
    if (!container) {
      // Better crowded than missing: the gun goes on the last page there is.
      engine::Log::ErrorF("Weapon shop \"{}\" has no page {} for gun {}; it goes on the last page",
                          gameObject()->name(), page, i);
      container = menuContainers.back().Get();
    }
    engine::GameObject* made = engine::Instantiate(*weaponButtonPrefab, container);
    NewWeaponButton* button = made->GetComponent<NewWeaponButton>();
    // All cards come from the same template, so there is no point in trying the next gun. The
    // emptied list makes Button return nullptr for every index.
    if (!button) {
      engine::Log::ErrorF("Weapon shop \"{}\": the button template has no NewWeaponButton", gameObject()->name());
      engine::Object::Destroy(made);
      _weaponButtonList.clear();
      return;
    }
    const Gun& gun = _gunData->guns[static_cast<size_t>(i)];
    made->SetName(fmt::format("Gun{}_{}", i, ToString(gun.gunName)));
    // Has to run before Init: for the saved gun it sets the current gun ID, which the card reads
    // to decide between colour and dark art.
    const WeaponButtonState state = CheckLockButton(i);
    const bool reward = CheckGunReward(i);
    button->Init(i, this, gun, state, reward, gun.levelUnlock);
    _weaponButtonList.emplace_back(button);
    if (!reward) tryGunList.push_back(gun.gunName);
  }
}

// Gives a card its starting state and, for the saved gun, also makes it the current one. CheckLock
// is the variant without that side effect.
WeaponButtonState NewWeaponShopManager::CheckLockButton(int id) {
  if (!ValidIndex(id)) return WeaponButtonState::Lock;
  const GunName name = _gunData->guns[static_cast<size_t>(id)].gunName;
  // The key affects the log line alone, not the state returned.
  if (engine::KeyValueStore::Instance().HasKey(GunPrefs::GunAdsKey(name))) engine::Log::Info("check state not select");
  WeaponButtonState result = WeaponButtonState::NotSelected;
  if (CheckGunLockLevel(name) && !IsOwnedRewardGun(name)) {
    engine::Log::Info("check state lock");
    result = WeaponButtonState::Lock;
  }
  // Checked last so that it overrides the lock: a saved gun that has an unlock row and is not
  // owned still comes out Selected.
  if (name == SavedGun()) {
    engine::Log::Info("check state select");
    _currentSelectButton = id;
    // Passing false skips the hand change and the SelectNewGun event, since the cards are still
    // being built.
    UseCurrentGun(false);
    return WeaponButtonState::Selected;
  }
  return result;
}

WeaponButtonState NewWeaponShopManager::CheckLock(int id) {
  if (!ValidIndex(id)) return WeaponButtonState::Lock;
  const GunName name = _gunData->guns[static_cast<size_t>(id)].gunName;
  if (CheckGunLockLevel(name) && !IsOwnedRewardGun(name)) {
    engine::Log::Info("check state lock");
    return WeaponButtonState::Lock;
  }
  return WeaponButtonState::NotSelected;
}

bool NewWeaponShopManager::CheckGunReward(int id) const {
  if (!ValidIndex(id)) return false;
  const GunName name = _gunData->guns[static_cast<size_t>(id)].gunName;
  // PISTON1 counts as a reward gun even without a row in the unlock table, so it can be previewed
  // at a tap. Without a row it is never locked either.
  return name == GunName::PISTON1 || CheckGunLockLevel(name);
}

// Tests whether the gun has a row, not whether its level has been reached. What lifts the lock is
// ownership, which callers check separately.
bool NewWeaponShopManager::CheckGunLockLevel(GunName gunName) const {
  return std::any_of(gunLockByLevel.begin(), gunLockByLevel.end(),
                     [gunName](const GunLockLevel& row) { return row.name == gunName; });
}

// The pointer leads into the catalogue's vector, so it must not be kept across a change to that
// vector.
const Gun* NewWeaponShopManager::GetGunByName(GunName gName) const {
  for (const Gun& gun : _gunData->guns)
    if (gun.gunName == gName) return &gun;
  return nullptr;
}

// Also returns nullptr when the card's object no longer exists, so callers need the check even for
// a valid index.
NewWeaponButton* NewWeaponShopManager::Button(int id) const {
  if (id < 0 || id >= static_cast<int>(_weaponButtonList.size())) return nullptr;
  return _weaponButtonList[static_cast<size_t>(id)].Get();
}

WeaponButtonState NewWeaponShopManager::ButtonState(int id) const {
  NewWeaponButton* button = Button(id);
  return button ? button->buttonState() : WeaponButtonState::Lock;
}

void NewWeaponShopManager::Show() {
  gameObject()->SetActive(true);
  Sound::Play(Sound::Se::UISelect);
  // WeaponMenuSlide posts Pause again with the same value, so listeners must cope with receiving
  // it twice. Closing does the same with false.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  WeaponMenuSlide(true);
}

void NewWeaponShopManager::OnClickClose() {
  // The callback is empty and the shop closes right after the call, so closing depends neither on
  // the ad's outcome nor on there being an ads controller.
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

void NewWeaponShopManager::UseGunOnClick() {
  AdsController* ads = AdsController::Instances.Get();
  if (!ads) {
    PostVideoNotAvailable();
    return;
  }
  // The video may outlast the shop, hence the Ref. UseCurrentGun reads _currentSelectButton when
  // the reward arrives, so the gun granted is the one selected then, not the one selected at the
  // press.
  engine::Ref<NewWeaponShopManager> self(this);
  ads->ShowRewardedVideo(
      &PostVideoNotAvailable,
      [self](bool rewarded) {
        if (!rewarded) {
          PostVideoNotAvailable();
          return;
        }
        if (NewWeaponShopManager* shop = self.Get()) shop->UseCurrentGun(true);
      },
      RewardedPositionType::UnlockGun);
}

void NewWeaponShopManager::WeaponMenuSlide(bool show) {
  engine::Log::InfoF("Gun process show {}", BoolText(show));
  engine::RectTransform* panel = process.Get();
  // Needed for hiding as well: the panel has to be active while it slides out, and the completion
  // callback switches it off at the end.
  panel->gameObject()->SetActive(true);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, show);
  // Drops a selection left on a try gun that was not taken. It must come before RecheckGun, whose
  // event then redraws the cards for the previewed gun.
  SelectAButton(PlayerProfile::CurrentGunID());
  SetGridDimension();
  if (!show) RecheckGun();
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

void NewWeaponShopManager::SetGridDimension() {
  // Set only after the sizes are applied, so a run that found no usable grid is tried again at the
  // next slide.
  if (_setGrid) return;
  engine::GridLayoutGroup* first = grids.empty() ? nullptr : grids.front().Get();
  engine::RectTransform* rect = first ? first->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) {
    engine::Log::ErrorF("Weapon shop \"{}\": no grid with a rectangle to size the gun buttons by",
                        gameObject()->name());
    return;
  }
  const float width = engine::RectTransformUtility::LocalRect(rect).width;
  // Example: a width of 1000 gives cells of (1000 - 80) / 2 = 460 and a gap of 460 / 15, rounded
  // up to 31. Two cells and the gap take 951, which fits.
  const float cell = std::ceil((width - kGridMargin) * 0.5f);
  const float gap = std::ceil(cell / kCellsPerGap);
  for (const engine::Ref<engine::GridLayoutGroup>& ref : grids) {
    engine::GridLayoutGroup* grid = ref.Get();
    if (!grid) continue;
    grid->cellSize = {cell, cell};
    // The negative vertical spacing makes neighbouring rows overlap by the gap, while columns stay
    // apart by it.
    grid->spacing = {gap, -gap};
    engine::Log::InfoF("cell width {} ({}, {}) ({}, {})", width, grid->cellSize.x, grid->cellSize.y, grid->spacing.x,
                       grid->spacing.y);
  }
  _setGrid = true;
}

// Moves the choice to gun id and unmarks the previous card. It does not mark the new one: the
// tapped card calls SetSelect on itself afterwards.
void NewWeaponShopManager::SetID(int id, bool gunReward) {
  _currentSelectButton = id;
  for (size_t i = 0; i < _weaponButtonList.size(); ++i) {
    NewWeaponButton* button = _weaponButtonList[i].Get();
    if (static_cast<int>(i) == id || !button || button->buttonState() != WeaponButtonState::Selected) continue;
    button->SetNotSelect();
    // At most one other card is expected to be Selected, so the search ends at the first.
    break;
  }
  // A try gun that is not in hand skips the preview. TempGunID is left alone, so closing without
  // the video does not switch to that gun.
  if (gunReward || id == PlayerProfile::CurrentGunID()) ChangeGunTemporary();
  UpdateButtonUse();
}

// Changes the cards' marks and nothing else: _currentSelectButton and the profile keep their
// values. Locked cards stay locked, except the one at buttonID, which becomes selected.
void NewWeaponShopManager::SelectAButton(int buttonID) {
  for (size_t i = 0; i < _weaponButtonList.size(); ++i) {
    NewWeaponButton* button = _weaponButtonList[i].Get();
    if (!button) continue;
    if (static_cast<int>(i) == buttonID)
      button->SetSelect();
    else if (button->buttonState() == WeaponButtonState::Selected)
      button->SetNotSelect();
  }
  UpdateButtonUse();
}

void NewWeaponShopManager::SelectAButton(const EventParam& param) { SelectAButton(std::any_cast<int>(param)); }

void NewWeaponShopManager::UnLockAButton(int buttonID) {
  // Affects the card alone; ownership is not recorded, so a later SelectNewGun event can lock an
  // unowned reward gun again.
  if (NewWeaponButton* button = Button(buttonID)) button->SetNotSelect();
}

void NewWeaponShopManager::LockAButton(int buttonID) {
  // Has no effect on gun 0, whose SetLock returns at once.
  if (NewWeaponButton* button = Button(buttonID)) button->SetLock();
}

void NewWeaponShopManager::UseCurrentGun(bool changeGun) {
  // Must precede the event below, because each listening card compares its index with CurrentGunID
  // to choose its art.
  PlayerProfile::SetCurrentGunID(_currentSelectButton);
  engine::Log::InfoF("use gun {} to {}", _currentSelectButton, PlayerProfile::CurrentGunID());
  // An index outside the catalogue has no name to save, so neither the saved gun nor the hand
  // changes.
  if (!ValidIndex(_currentSelectButton)) return;
  SaveGun(_gunData->guns[static_cast<size_t>(_currentSelectButton)].gunName);
  if (changeGun) {
    ShowInHand(_currentSelectButton);
    EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, PlayerProfile::CurrentGunID());
  }
}

// The preview: the gun appears in hand and its index is remembered for RecheckGun, but nothing is
// saved and CurrentGunID stays as it was.
void NewWeaponShopManager::ChangeGunTemporary() {
  PlayerProfile::SetTempGunID(_currentSelectButton);
  if (ValidIndex(_currentSelectButton)) ShowInHand(_currentSelectButton);
}

void NewWeaponShopManager::RecheckGun() {
  const int temp = PlayerProfile::TempGunID();
  // Profile and selection are both updated before the event, so cards redrawn by it already see
  // the new gun.
  PlayerProfile::SetCurrentGunID(temp);
  _currentSelectButton = temp;
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, temp);
}

void NewWeaponShopManager::UpdateButtonUse() {
  engine::Button* button = _useCurrentGunButton.Get();
  if (!button) return;
  // Example with gun 3 in hand: selecting try gun 5 shows the button; selecting gun 3 itself, or a
  // reward gun, hides it.
  button->gameObject()->SetActive(_currentSelectButton != PlayerProfile::CurrentGunID() &&
                                  !CheckGunReward(_currentSelectButton));
}

engine::Coroutine NewWeaponShopManager::TurnOfThisMenu() {
  co_await ExtensionClass::GetWaitForSeconds(kTurnOffSeconds);
  engine::Transform* t = transform();
  // The child is picked by position, so reordering the shop's children changes what gets hidden.
  // The count check covers an object with no children.
  if (t->childCount() > 0) t->GetChild(0)->gameObject()->SetActive(false);
}

void NewWeaponShopManager::TurnOfThisMenuLater() { StartCoroutine(TurnOfThisMenu()); }
