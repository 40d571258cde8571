/*
 * Drives the weapon list menu of the main scene and checks its buttons against the saved
 * preferences, the events it posts and the gun in hand. The usual path is to write preferences,
 * call Load and then Open, since the buttons are built from saved state when the menu first
 * starts. Gun ids, button ids and positions in the gun list are the same number, and the helpers
 * rely on it. Listeners record Pause, ShowToast and SelectNewGun payloads for exact comparison,
 * and time advances only through Frames, at sixty a second.
 */
#include "game/weapons/WeaponSelectManager.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "game/combat/GunManager.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/weapons/WeaponButton.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The listeners are plain functions without access to the fixture, so what they record lives at
// file level.
std::vector<bool> gPauses;
std::vector<std::string> gToasts;
std::vector<int> gSelected;
// Several tests expect these lists to be empty or to hold exact contents, so leftovers from an
// earlier test would break them.
StateRegistrar resetRecords(StateScope::Host, "WeaponSelectManagerTest records", [] {
  gPauses.clear();
  gToasts.clear();
  gSelected.clear();
});
void RecordPause(const EventParam& p) { gPauses.push_back(std::any_cast<bool>(p)); }
void RecordToast(const EventParam& p) { gToasts.push_back(std::any_cast<std::string>(p)); }
// The payload is the gun's id as an int; a payload of another type would make the cast throw.
void RecordSelect(const EventParam& p) { gSelected.push_back(std::any_cast<int>(p)); }

// The weapon list menu of the main scene, which the scene holds closed.
class WeaponSelectManagerTest : public testing_support::EngineTest {
 protected:
  // The scene is not loaded here, so that a test can write its preferences first. The listeners
  // are already in place by then and catch a Pause posted during loading.
  void SetUp() override {
    EngineTest::SetUp();
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::Pause, &RecordPause);
    bus->RegisterListener(EventID::ShowToast, &RecordToast);
    bus->RegisterListener(EventID::SelectNewGun, &RecordSelect);
  }

  // Calling it again within a test acts as a restart: the scene is rebuilt while the stored
  // preferences stay. Both pointers are fetched anew, and a WeaponButton pointer taken before the
  // call must not be used after it.
  void Load() {
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    menu = GameObject::FindObjectOfType<WeaponSelectManager>(true);
    ASSERT_TRUE(menu);
  }
  // Opens the menu and lets it build and slide in.
  void Open() {
    menu->Show();
    Frames(50);
    // One button per gun is what lets Button use a gun id as an index.
    ASSERT_EQ(menu->_weaponButtonList.size(), GunManager::Instance()->guns.size());
  }
  int Id(GunName gun) const { return GunManager::Instance()->GetGunIdByGunName(gun); }
  WeaponButton* Button(GunName gun) const { return menu->_weaponButtonList.at(static_cast<size_t>(Id(gun))).Get(); }
  static bool On(const Ref<GameObject>& o) { return o->activeSelf(); }
  // The true argument finds the label even while it is inactive.
  static std::string TurnLabel(WeaponButton* b) {
    return b->_turnRemainingImage->GetComponentInChildren<Text>(true)->text;
  }
  // Sends a real tap to the centre of the rect, so the target must be on screen and not covered.
  // The two frames after it are about 33 ms, short of the 88 ms the ads controller takes to
  // answer.
  static void Tap(Transform* t) {
    const Rect r = RectTransformUtility::ScreenRect(t);
    InputScript().Tap(0, {r.x + r.width / 2, r.y + r.height / 2});
    Frames(2);
  }
  // Returns the shared mesh itself, so equality means the very same mesh object.
  std::shared_ptr<Mesh> InHand() const { return GunManager::Instance()->instanceGun->GetComponent<MeshFilter>()->mesh; }

  Manager* manager = nullptr;
  WeaponSelectManager* menu = nullptr;
};

TEST_F(WeaponSelectManagerTest, TheSceneHoldsTheMenuClosedAndItsStartBuildsOneButtonPerGun) {
  Load();
  EXPECT_FALSE(menu->gameObject()->activeSelf());
  Frames(2);
  // A closed menu must not pause the game; the Pause events start only when it is opened.
  EXPECT_TRUE(gPauses.empty());
  Open();
  const auto& guns = GunManager::Instance()->guns;
  EXPECT_EQ(menu->_gunDataLength, static_cast<int>(guns.size()));
  EXPECT_EQ(menu->weaponButtonContainer->transform()->childCount(), static_cast<int>(guns.size()));
  for (size_t i = 0; i < guns.size(); ++i) {
    WeaponButton* b = menu->_weaponButtonList[i].Get();
    EXPECT_EQ(b->buttonId(), static_cast<int>(i));
    EXPECT_EQ(b->gunOnThisButton.gunName, guns[i].gunName);
    // This is the preference key for a gun's remaining turns, for example SMG1_ADS for SMG1.
    EXPECT_EQ(b->KEY_TURN_ADS, ToString(guns[i].gunName) + "_ADS");
    EXPECT_EQ(menu->spriteIcons[i], guns[i].icon);
  }
}

TEST_F(WeaponSelectManagerTest, ButtonStatesComeFromTheSavedGunOwnedRewardGunsAndAdTurns) {
  // The shop has been built before: its first-build markers do not overwrite these.
  SDKPlayerPrefs::SetInt("user_first_open_shop", 0);
  // Owned guns are kept as one string of names separated by semicolons. Neither of the two owned
  // guns has an ad-turn key here, so they show no turn count.
  SDKPlayerPrefs::SetString("KEY_SAVED_REWARD_GUNS", "PISTON1;SMG3");
  SDKPlayerPrefs::SetString("KEY_SAVED_GUN", "SMG3");
  // A stored count of zero or more leaves the gun open, even with no turns left. A count of -1, or
  // no key at all as for SMG5, leaves it locked.
  SDKPlayerPrefs::SetInt("SMG1_ADS", 0);
  SDKPlayerPrefs::SetInt("SMG2_ADS", 1);
  SDKPlayerPrefs::SetInt("SMG4_ADS", 2);
  SDKPlayerPrefs::SetInt("SHOTGUN1_ADS", -1);  // the shop's not-owned marker
  Load();
  Open();
  struct Case {
    GunName gun;
    WeaponButtonState state;
    const char* turns;  // nullptr: no ad turns
  };
  const Case cases[] = {
      {GunName::PISTON1, WeaponButtonState::NotSelected, nullptr},
      {GunName::SMG3, WeaponButtonState::Selected, nullptr},
      {GunName::SMG1, WeaponButtonState::NotSelected, "0 Turn"},
      {GunName::SMG2, WeaponButtonState::NotSelected, "1 Turn"},
      {GunName::SMG4, WeaponButtonState::NotSelected, "2 Turns"},
      {GunName::SMG5, WeaponButtonState::Lock, nullptr},
      {GunName::SHOTGUN1, WeaponButtonState::Lock, nullptr},
      {GunName::LAUNCHER1, WeaponButtonState::Lock, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.gun));
    WeaponButton* b = Button(c.gun);
    EXPECT_EQ(b->buttonState(), c.state);
    // The three markers exclude one another, so exactly one is on for each state.
    EXPECT_EQ(On(b->_notShow), c.state == WeaponButtonState::Lock);
    EXPECT_EQ(On(b->_select), c.state == WeaponButtonState::Selected);
    EXPECT_EQ(On(b->_notSelect), c.state == WeaponButtonState::NotSelected);
    EXPECT_EQ(b->isUnlockAds, c.turns != nullptr);
    EXPECT_EQ(b->_turnRemainingImage->gameObject()->activeSelf(), c.turns != nullptr);
    if (c.state == WeaponButtonState::Lock) {
      EXPECT_TRUE(b->_adsButtons[0]->gameObject()->activeSelf());
      EXPECT_FALSE(KeyValueStore::Instance().HasKey(b->KEY_TURN_ADS));  // a lock forgets the turns
    }
    if (c.turns) {
      EXPECT_FALSE(b->_adsButtons[0]->gameObject()->activeSelf());
      // The label takes the plural only above one, so zero reads as 0 Turn.
      EXPECT_EQ(TurnLabel(b), c.turns);
    }
  }
}

TEST_F(WeaponSelectManagerTest, AFreshInstallSelectsThePistolAndLocksTheRestForGood) {
  Load();
  Open();
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "PISTON1");
  for (const auto& ref : menu->_weaponButtonList) {
    WeaponButton* b = ref.Get();
    SCOPED_TRACE(ToString(b->gunOnThisButton.gunName));
    EXPECT_EQ(b->buttonState(),
              b->gunOnThisButton.gunName == GunName::PISTON1 ? WeaponButtonState::Selected : WeaponButtonState::Lock);
    // Holds for the pistol too: a gun owned for good has no turn count.
    EXPECT_FALSE(KeyValueStore::Instance().HasKey(b->KEY_TURN_ADS));
  }

  // Turns bought, then taken away: after a restart the gun is locked again.
  Button(GunName::SMG2)->SetTurnRemainingAdsGun(2);
  // Unlocking makes the gun available but does not select it.
  menu->UnLockAButton(Id(GunName::SMG2));
  EXPECT_EQ(Button(GunName::SMG2)->buttonState(), WeaponButtonState::NotSelected);
  menu->LockAButton(Id(GunName::SMG2));
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("SMG2_ADS"));
  Load();
  Open();
  // Button looks the gun up in the newly loaded menu. The turn key was deleted by the lock, so
  // nothing stored can reopen the gun.
  EXPECT_EQ(Button(GunName::SMG2)->buttonState(), WeaponButtonState::Lock);
}

TEST_F(WeaponSelectManagerTest, TappingALockedGunOrItsAdButtonWithNoVideoSaysSoAndChangesNothing) {
  Load();
  Open();
  WeaponButton* smg1 = Button(GunName::SMG1);
  const auto pistol = InHand();
  // A locked gun can be tapped on its whole button or on the ad button inside it, and both have to
  // lead to the same video request.
  for (Transform* target : {smg1->transform(), smg1->_adsButtons[0]->transform()}) {
    SCOPED_TRACE(target->gameObject()->name());
    // Cleared each round, or the second would find two toasts. The log capture is also made anew,
    // so each tap has to produce its own message.
    gToasts.clear();
    LogCapture log;
    Tap(target);
    EXPECT_TRUE(log.Contains("Show Rewarded Video in Ads Controller"));
    EXPECT_TRUE(gToasts.empty());  // the controller answers 88 ms later
    Frames(8);
    EXPECT_EQ(gToasts, std::vector<std::string>{"Video not available"});
    EXPECT_EQ(smg1->buttonState(), WeaponButtonState::Lock);
    EXPECT_FALSE(KeyValueStore::Instance().HasKey("SMG1_ADS"));
    EXPECT_TRUE(gSelected.empty());
    EXPECT_EQ(InHand(), pistol);
  }
  // The selected gun's button does nothing.
  LogCapture log;
  // On a fresh install the pistol is the selected gun. The wait is as long as for the locked gun,
  // so a late answer would still be noticed.
  Tap(Button(GunName::PISTON1)->transform());
  Frames(8);
  EXPECT_FALSE(log.Contains("Show Rewarded Video in Ads Controller"));
  EXPECT_TRUE(gSelected.empty());
}

TEST_F(WeaponSelectManagerTest, AnAdUnlockGivesTurnsAndTheGunButOnlyAnOwnedGunIsTheOneToReturnTo) {
  Load();
  Open();
  WeaponButton* smg1 = Button(GunName::SMG1);
  WeaponButton* pistol = Button(GunName::PISTON1);
  const auto& guns = GunManager::Instance()->guns;

  // What a watched video does.
  smg1->UnlockGunAds();
  // The unlock announces the gun by id through SelectNewGun, and this event is posted once.
  EXPECT_EQ(gSelected, std::vector<int>{Id(GunName::SMG1)});
  EXPECT_TRUE(smg1->isUnlockAds);
  EXPECT_EQ(smg1->turnRemainingAmount(), menu->turnForAdsGun);
  // The fallback of -5 is returned when the key is absent, so a match means the count was really
  // stored.
  EXPECT_EQ(SDKPlayerPrefs::GetInt("SMG1_ADS", -5), menu->turnForAdsGun);
  // The fixed plural holds only while turnForAdsGun is at least two; with one the label would read
  // 1 Turn.
  EXPECT_EQ(TurnLabel(smg1), fmt::format("{} Turns", menu->turnForAdsGun));
  EXPECT_FALSE(smg1->_adsButtons[0]->gameObject()->activeSelf());
  EXPECT_EQ(smg1->buttonState(), WeaponButtonState::Selected);
  EXPECT_EQ(pistol->buttonState(), WeaponButtonState::NotSelected);
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "SMG1");
  // The ad gun becomes the saved gun, but the key for the gun to return to stays unset until an
  // owned gun is chosen.
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("KEY_GUN_BEFORE_ADS"));
  EXPECT_EQ(InHand(), guns[static_cast<size_t>(Id(GunName::SMG1))].mesh);
  EXPECT_EQ(manager->current_gun_name, GunName::SMG1);

  // Back to the pistol by a tap: owned for good, so it is recorded; the ad gun stays open.
  Tap(pistol->transform());
  EXPECT_EQ(pistol->buttonState(), WeaponButtonState::Selected);
  EXPECT_EQ(smg1->buttonState(), WeaponButtonState::NotSelected);
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "PISTON1");
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_GUN_BEFORE_ADS"), "PISTON1");
  // Index 0 works because the pistol comes first in the gun list.
  EXPECT_EQ(InHand(), guns[0].mesh);
  // Locked guns stay as they are.
  EXPECT_EQ(Button(GunName::SMG2)->buttonState(), WeaponButtonState::Lock);
}

TEST_F(WeaponSelectManagerTest, OpenMenuPausesListensToGunChoicesAndClosesWithoutWaitingForTheAd) {
  Load();
  Open();
  EXPECT_EQ(gPauses, (std::vector<bool>{true, true}));  // enabled, then shown
  EXPECT_TRUE(manager->isPaused());
  EXPECT_TRUE(menu->process->gameObject()->activeSelf());
  // ySlide holds two heights rather than a point: x is the open position and y the closed one.
  EXPECT_FLOAT_EQ(menu->process->anchoredPosition.y, menu->ySlide.x);

  // A gun chosen elsewhere shows selected; a locked one goes back to locked when another is chosen.
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, Id(GunName::SMG1));
  // Being selected by the event does not unlock the gun. It has neither turns nor ownership, so it
  // falls back to locked as soon as the pistol is chosen.
  EXPECT_EQ(Button(GunName::SMG1)->buttonState(), WeaponButtonState::Selected);
  EXPECT_EQ(Button(GunName::PISTON1)->buttonState(), WeaponButtonState::NotSelected);
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, Id(GunName::PISTON1));
  EXPECT_EQ(Button(GunName::PISTON1)->buttonState(), WeaponButtonState::Selected);
  EXPECT_EQ(Button(GunName::SMG1)->buttonState(), WeaponButtonState::Lock);

  // Drops the two entries from opening, so the next comparison sees only what closing posts.
  gPauses.clear();
  LogCapture log;
  Tap(menu->_closeButton->transform());
  EXPECT_TRUE(log.Contains("Show Inter at Close_Shop"));
  EXPECT_TRUE(log.Contains("Click close"));
  EXPECT_TRUE(log.Contains("Gun process show False"));
  // Checked right after the tap, before the slide has ended: play resumes at once, and the panel
  // is hidden only later.
  EXPECT_EQ(gPauses, std::vector<bool>{false});
  EXPECT_FALSE(manager->isPaused());
  Frames(45);
  EXPECT_FALSE(menu->process->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(menu->process->anchoredPosition.y, menu->ySlide.y);

  // Switched off, the menu resumes play and no longer follows gun choices.
  menu->gameObject()->SetActive(false);
  // The first false came from the close button, the second from switching the object off.
  EXPECT_EQ(gPauses, (std::vector<bool>{false, false}));
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, Id(GunName::SMG1));
  // The states are unchanged because the menu stopped listening when it was disabled.
  EXPECT_EQ(Button(GunName::SMG1)->buttonState(), WeaponButtonState::Lock);
  EXPECT_EQ(Button(GunName::PISTON1)->buttonState(), WeaponButtonState::Selected);
}

TEST_F(WeaponSelectManagerTest, TurningTheMenuOffHidesItsFirstChildHalfASecondLater) {
  Load();
  Open();
  menu->StartCoroutine(menu->TurnOfThisMenu());
  // Half a second is 30 frames, so the child is checked at 28, still on, and at 32, off.
  Frames(28);
  EXPECT_TRUE(menu->transform()->GetChild(0)->gameObject()->activeSelf());
  Frames(4);
  EXPECT_FALSE(menu->transform()->GetChild(0)->gameObject()->activeSelf());
}

TEST_F(WeaponSelectManagerTest, AnEmptyCatalogueLogsTheErrorAndBuildsNoButton) {
  // Created inactive, so that the gun data and close button are in place before the component
  // starts.
  GameObject* go = GameObject::Create("WeaponScrollMenu", nullptr, false);
  auto* list = go->AddComponent<WeaponSelectManager>();
  list->_gunData = std::make_shared<GunData>();
  // The engine prefix is needed because the fixture's own Button method hides the class name here.
  list->_closeButton = GameObject::Create("CloseButton", go->transform())->AddComponent<engine::Button>();
  LogCapture log;
  go->SetActive(true);
  // Switching the object on is not enough; the list is built when the component starts, which
  // takes a frame.
  Frames(1);
  EXPECT_TRUE(log.Contains(
      "Drag sprites from path Resources/skinicons to List<Sprite> sprites in UI/WeaponScrollMenu has script "
      "WeaponSelectManager"));
  EXPECT_TRUE(list->_weaponButtonList.empty());
}

}  // namespace
