/*
 * Checks how a weapon card draws its states and answers taps, gun choices and ads. Most tests
 * build the shop from its template on its own, with two owned reward guns written to the
 * preferences first, and then look up cards by gun name. The last test loads the main scene
 * instead, because its ad button needs the ads controller there. Toasts are caught by a listener
 * and kept in a list that the tests compare.
 */
#include "game/weapons/NewWeaponButton.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/weapons/NewWeaponShopManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// At file scope because the listener is a plain function with no fixture to write to.
std::vector<std::string> gToasts;
StateRegistrar resetToasts(StateScope::Host, "NewWeaponButtonTest toasts", [] { gToasts.clear(); });
// The cast throws unless the toast event carries a std::string.
void RecordToast(const EventParam& p) { gToasts.push_back(std::any_cast<std::string>(p)); }

// The cards of the game's shop, built from its template with PISTON1 and SMG5 owned.
class NewWeaponButtonTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EventDispatcher::Instance()->RegisterListener(EventID::ShowToast, &RecordToast);
    // Written before Build, as the cards take their ownership from this list when the shop is
    // built.
    SDKPlayerPrefs::SetString("KEY_SAVED_REWARD_GUNS", "PISTON1;SMG5");
  }
  // Kept out of SetUp so that a test can use the main scene's shop instead. The shop creates its
  // cards during the frame that is run here.
  void Build() {
    auto t = Resources::Load<Template>("Scene/WeaponShop");
    ASSERT_TRUE(t);
    shop = Instantiate(*t)->GetComponent<NewWeaponShopManager>();
    Frames(1);
    ASSERT_TRUE(shop->isBuilt());
  }
  // Cards have the same index as their guns in the catalogue. Answers null for a gun that the
  // catalogue does not hold.
  NewWeaponButton* Card(GunName gun) const {
    for (int i = 0; i < shop->gunCount(); ++i)
      if (shop->_gunData->guns[static_cast<size_t>(i)].gunName == gun) return shop->Button(i);
    return nullptr;
  }
  static int Id(NewWeaponButton* b) { return b->buttonId(); }

  NewWeaponShopManager* shop = nullptr;
};

TEST_F(NewWeaponButtonTest, EachStateShowsItsLayersAndALitOrDarkLook) {
  Build();
  struct Case {
    GunName gun;  // SMG5: an owned reward gun, lit; SMG1: a try gun not in hand, dark
    WeaponButtonState state;
    bool overlay, selectFrame, notSelectFrame, label;
    // A pointer to one of the card's own sprite fields, so the table can name the expected sprite
    // before there is a card to read it from.
    std::string NewWeaponButton::*frameSprite;  // nullptr: the frame keeps its sprite
    bool colourIcon;
  };
  const Case cases[] = {
      {GunName::SMG5, WeaponButtonState::Selected, false, true, false, false, &NewWeaponButton::whiteSelect, true},
      {GunName::SMG5, WeaponButtonState::NotSelected, false, false, true, false, &NewWeaponButton::whiteNotSelect,
       true},
      {GunName::SMG5, WeaponButtonState::Lock, true, false, false, true, nullptr, false},
      {GunName::SMG1, WeaponButtonState::Selected, false, true, false, false, &NewWeaponButton::blackSelect, false},
      {GunName::SMG1, WeaponButtonState::NotSelected, false, false, true, false, &NewWeaponButton::blackNotSelect,
       false},
      {GunName::SMG1, WeaponButtonState::Lock, true, false, false, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.gun) + " " + std::to_string(static_cast<int>(c.state)));
    NewWeaponButton* b = Card(c.gun);
    // Each case starts from the unselected look, so the sprite noted next does not depend on the
    // case before it.
    b->UpdateButtonState(WeaponButtonState::NotSelected);
    const std::string before = b->_notSelect->sprite;
    // Set beforehand, so that a lock clearing it can be told from a flag that was never set.
    b->isUnlockAds = true;
    b->UpdateButtonState(c.state);
    EXPECT_EQ(b->buttonState(), c.state);
    EXPECT_EQ(b->_notShow->activeSelf(), c.overlay);
    EXPECT_EQ(b->_select->gameObject()->activeSelf(), c.selectFrame);
    EXPECT_EQ(b->_notSelect->gameObject()->activeSelf(), c.notSelectFrame);
    EXPECT_EQ(b->unlockTxt->gameObject()->activeSelf(), c.label);
    if (c.frameSprite) {
      // Just one of the two frames is visible in these states, and that one has to carry the
      // sprite.
      const Image* frame = c.selectFrame ? b->_select.Get() : b->_notSelect.Get();
      EXPECT_EQ(frame->sprite, b->*c.frameSprite);
      EXPECT_TRUE(b->isUnlockAds);
    } else {
      EXPECT_EQ(b->_notSelect->sprite, before);
      EXPECT_FALSE(b->isUnlockAds);  // a lock forgets an ad unlock
    }
    EXPECT_EQ(b->_skinIconImage->sprite, c.colourIcon ? b->currentGun.icon : b->currentGun.blackIcon);
  }
  // A value outside the enumeration changes nothing.
  NewWeaponButton* b = Card(GunName::SMG1);
  // The table's last case left this card locked, so Lock is the state that must survive.
  b->UpdateButtonState(static_cast<WeaponButtonState>(7));
  EXPECT_EQ(b->buttonState(), WeaponButtonState::Lock);
}

// Every card names its gun, whatever it shows: lit, dark or locked.
TEST_F(NewWeaponButtonTest, EveryCardShowsItsGunsNameInEveryState) {
  Build();
  // Equal names collapse in a set, so its size matches the number of guns only if no two share a
  // name.
  std::set<std::string> names;
  for (int i = 0; i < shop->gunCount(); ++i) {
    NewWeaponButton* b = shop->Button(i);
    const Gun& gun = shop->_gunData->guns[static_cast<size_t>(i)];
    SCOPED_TRACE(ToString(gun.gunName));
    ASSERT_TRUE(b->nameTxt);
    EXPECT_EQ(b->nameTxt->text, gun.displayName);
    names.insert(b->nameTxt->text);
    // activeSelf speaks for one object, and a hidden parent would hide the label too, so the inner
    // loop climbs from the label up to the card.
    for (WeaponButtonState state :
         {WeaponButtonState::Lock, WeaponButtonState::Selected, WeaponButtonState::NotSelected}) {
      b->UpdateButtonState(state);
      // Shown with its card (the shop itself is closed here).
      for (Transform* t = b->nameTxt->transform(); t && t != b->transform(); t = t->parent())
        EXPECT_TRUE(t->gameObject()->activeSelf())
            << t->gameObject()->name() << " in state " << static_cast<int>(state);
    }
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(shop->gunCount())) << "each gun has a name of its own";
}

TEST_F(NewWeaponButtonTest, OpenCardsRedrawOnAGunChoiceClosedOnesWait) {
  Build();
  const int smg1 = Id(Card(GunName::SMG1));
  // Closed: the cards do not listen.
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, smg1);
  EXPECT_EQ(Card(GunName::SMG1)->buttonState(), WeaponButtonState::NotSelected);

  shop->Show();
  // These cards are first put in the selected state by hand, so that a redraw after the event is
  // visible on each.
  Card(GunName::SMG2)->SetSelect();
  Card(GunName::SMG5)->SetSelect();
  Card(GunName::SMG3)->SetSelect();
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, smg1);
  struct Case {
    GunName gun;
    WeaponButtonState expected;
  };
  // The redraw follows ownership: SMG2 and SMG5 fall back to unselected, while SMG3, a reward gun
  // not owned, goes to locked. PISTON1 stays selected because the first card ignores gun choices.
  for (const Case& c :
       {Case{GunName::SMG1, WeaponButtonState::Selected}, Case{GunName::SMG2, WeaponButtonState::NotSelected},
        Case{GunName::SMG5, WeaponButtonState::NotSelected}, Case{GunName::SMG3, WeaponButtonState::Lock},
        Case{GunName::PISTON1, WeaponButtonState::Selected}}) {
    SCOPED_TRACE(ToString(c.gun));
    EXPECT_EQ(Card(c.gun)->buttonState(), c.expected);
  }
}

TEST_F(NewWeaponButtonTest, OnlyAnUnselectedCardReactsToATap) {
  Build();
  shop->Show();
  NewWeaponButton* locked = Card(GunName::SMG3);
  NewWeaponButton* pistol = Card(GunName::PISTON1);
  ASSERT_EQ(pistol->buttonState(), WeaponButtonState::Selected);
  for (NewWeaponButton* b : {locked, pistol}) {
    const WeaponButtonState before = b->buttonState();
    // Runs the button's click listeners directly, so the card's own handling of the tap is tested
    // and not the hit test.
    b->_button->onClick.Invoke();
    EXPECT_EQ(b->buttonState(), before);
    EXPECT_EQ(shop->currentSelectButton(), Id(pistol));
  }
  NewWeaponButton* smg5 = Card(GunName::SMG5);
  // An accepted tap moves the selection as a whole: the card, the shop's index and the preview gun
  // change together, and the earlier card loses its frame.
  smg5->_button->onClick.Invoke();
  EXPECT_EQ(smg5->buttonState(), WeaponButtonState::Selected);
  EXPECT_EQ(shop->currentSelectButton(), Id(smg5));
  EXPECT_EQ(PlayerProfile::TempGunID(), Id(smg5));
  EXPECT_EQ(pistol->buttonState(), WeaponButtonState::NotSelected);
}

TEST_F(NewWeaponButtonTest, TheSpareDisplaysBadgeTurnsAndAdButton) {
  SceneManager::LoadScene("Drumlin");  // for the ads controller
  // Card searches whichever shop is held here, so it now finds the cards of the scene's shop.
  shop = Manager::Instance->_weaponSelectManager.Get();
  Frames(1);
  NewWeaponButton* b = Card(GunName::SMG2);
  // No video today: the toast comes when the controller answers, 88 ms on.
  b->OnclickAdsButton();
  EXPECT_TRUE(gToasts.empty());
  // Ten frames are about 167 ms, well past the 88 ms.
  Frames(10);
  EXPECT_EQ(gToasts, std::vector<std::string>{"Video not available"});
  EXPECT_FALSE(b->isUnlockAds);
  // Sets the unlock with no video involved, unlike the ad button above.
  b->UnlockGunAds();
  EXPECT_TRUE(b->isUnlockAds);

  // The argument works the other way round from what one may expect: false shows the badge and
  // true hides it.
  b->SetForeverGun(false);
  EXPECT_TRUE(b->_foreverGun->activeSelf());
  b->SetForeverGun(true);
  EXPECT_FALSE(b->_foreverGun->activeSelf());

  const Text* turns = b->_turnRemainingImage->transform()->GetChild(0)->gameObject()->GetComponent<Text>();
  // The plural starts at 2, so 0 reads as a singular.
  for (auto [n, label] : {std::pair{0, "0 Turn"}, std::pair{1, "1 Turn"}, std::pair{2, "2 Turns"}}) {
    b->SetTurnRemainingAdsGun(n);
    EXPECT_EQ(turns->text, label);
  }

  // Lock overlay and selection frame together, or the unselected frame alone.
  b->ShowSelectBorder(false);
  EXPECT_TRUE(b->_notShow->activeSelf());
  EXPECT_TRUE(b->_select->gameObject()->activeSelf());
  EXPECT_FALSE(b->_notSelect->gameObject()->activeSelf());
  b->ShowSelectBorder(true);
  EXPECT_FALSE(b->_notShow->activeSelf());
  EXPECT_FALSE(b->_select->gameObject()->activeSelf());
  EXPECT_TRUE(b->_notSelect->gameObject()->activeSelf());
}

}  // namespace
