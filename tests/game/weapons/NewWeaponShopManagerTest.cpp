/*
 * Tests the weapon shop at two levels. The first fixture instantiates the shop's template alone
 * and calls its methods, to check building, paging, card states, sliding and the stored ad keys.
 * The second derives from it, loads the main scene and taps the cards and buttons on screen, so
 * that the game controller and the gun in hand take part. In both, preferences have to be written
 * before the shop builds, which happens on its first frame. Posted events are recorded in lists at
 * file scope, which tests clear before the step they want to observe.
 */
#include "game/weapons/NewWeaponShopManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/combat/GunManager.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/GunPrefs.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/playerdata/UserData.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/weapons/NewWeaponButton.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Kept as raw parameters; the tests cast them to bool, true for a pause and false for a resume.
std::vector<EventParam> gPosts;
void RecordPause(const EventParam& p) { gPosts.push_back(p); }
std::vector<int> gSelected;
void RecordSelect(const EventParam& p) { gSelected.push_back(std::any_cast<int>(p)); }
std::vector<std::string> gToasts;
void RecordToast(const EventParam& p) { gToasts.push_back(std::any_cast<std::string>(p)); }
// Registers a reset for the three lists, so that one test's events do not count in the next.
StateRegistrar resetRecords(StateScope::Host, "NewWeaponShopManagerTest records", [] {
  gPosts.clear();
  gSelected.clear();
  gToasts.clear();
});

class NewWeaponShopManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // A clean process: the shop writes its unlock levels into the shared catalogue for the rest of
    // the run, so each test reads the catalogue afresh.
    EngineTest::SetUp();
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, &RecordPause);
    EventDispatcher::Instance()->RegisterListener(EventID::SelectNewGun, &RecordSelect);
    EventDispatcher::Instance()->RegisterListener(EventID::ShowToast, &RecordToast);
  }
  // The main scene's shop; it builds itself on its first frame. `catalogue` replaces the game's.
  NewWeaponShopManager* Build(std::shared_ptr<GunData> catalogue = nullptr) {
    auto t = Resources::Load<Template>("Scene/WeaponShop");
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(t);
    auto* shop = Instantiate(*t)->GetComponent<NewWeaponShopManager>();
    // Has to happen before the frame below, in which the shop builds its cards from the catalogue.
    if (catalogue) shop->_gunData = catalogue;
    Frames(1);
    EXPECT_TRUE(shop->isBuilt());
    if (!catalogue) {
      // More than six guns, so the game's catalogue reaches the second page.
      EXPECT_GT(shop->gunCount(), 6);
    }
    return shop;
  }
  // Finds the gun's place in the catalogue, which is also its button id. Answers -1 if it is not
  // there.
  static int Index(NewWeaponShopManager* shop, GunName gun) {
    for (int i = 0; i < shop->gunCount(); ++i)
      if (shop->_gunData->guns[static_cast<size_t>(i)].gunName == gun) return i;
    return -1;
  }
  static std::map<std::string, std::string> AdsKeys(NewWeaponShopManager* shop) {
    std::map<std::string, std::string> out;
    for (const Gun& g : shop->_gunData->guns) {
      const std::string key = GunPrefs::GunAdsKey(g.gunName);
      // A missing key is told apart from a stored number, since GetInt alone would answer with a
      // default for both.
      out[key] = KeyValueStore::Instance().HasKey(key) ? std::to_string(SDKPlayerPrefs::GetInt(key)) : "absent";
    }
    return out;
  }
};

TEST_F(NewWeaponShopManagerTest, FirstBuildMarksEveryUnownedGunOnceAndListsTheTryGuns) {
  NewWeaponShopManager* shop = Build();
  const auto keys = AdsKeys(shop);
  for (const Gun& g : shop->_gunData->guns) {
    SCOPED_TRACE(ToString(g.gunName));
    // PISTON1 is owned from the start, so it gets no key; the other guns are marked with -1.
    EXPECT_EQ(keys.at(GunPrefs::GunAdsKey(g.gunName)), g.gunName == GunName::PISTON1 ? "absent" : "-1");
  }
  // The fallback of 1 makes a missing flag fail here: 0 can only come from a stored value.
  EXPECT_EQ(SDKPlayerPrefs::GetInt(NewWeaponShopManager::firstOpenShop, 1), 0);

  // Reward guns are PISTON1 and the unlock table's; every other gun is a try gun.
  std::vector<GunName> expected;
  for (const Gun& g : shop->_gunData->guns)
    if (g.gunName != GunName::PISTON1 && g.gunName != GunName::SMG3 && g.gunName != GunName::SMG5)
      expected.push_back(g.gunName);
  EXPECT_EQ(shop->tryGunList, expected);
  ASSERT_TRUE(shop->GetGunByName(GunName::SMG3));
  EXPECT_EQ(shop->GetGunByName(GunName::SMG3)->levelUnlock, 5);
  EXPECT_EQ(shop->GetGunByName(GunName::SMG5)->levelUnlock, 10);
  EXPECT_EQ(shop->GetGunByName(GunName::none), nullptr);

  // A second build changes no key.
  SDKPlayerPrefs::SetInt(GunPrefs::GunAdsKey(GunName::SMG1), 3);
  const auto before = AdsKeys(shop);
  Build();
  EXPECT_EQ(AdsKeys(shop), before);
}

TEST_F(NewWeaponShopManagerTest, PastTheUnlockLevelsTheCatalogueKeepsItsOwnValues) {
  struct Case {
    int level;
    std::string smg3Label, smg5Label;
  };
  // The catalogue's own values are -1: no label once the player is past the table.
  for (const Case& c : {Case{1, "Unlock after Level 5", "Unlock after Level 10"},
                        Case{10, "Unlock after Level 5", "Unlock after Level 10"}, Case{11, "", ""}}) {
    SCOPED_TRACE(c.level);
    // The previous round wrote its levels into the cached catalogue. Without a fresh load, the
    // round at level 11 would still find 5 and 10 there.
    Resources::ClearCache();
    // Set before Build, which decides from the player's level whether to apply the unlock table.
    UserData::SetCurrentLevel(c.level);
    NewWeaponShopManager* shop = Build();
    // The table applies as a whole up to its highest level, 10: at level 10 SMG3 still gets its 5,
    // though the player is past that. At 11 neither gun gets a level.
    EXPECT_EQ(shop->GetGunByName(GunName::SMG3)->levelUnlock, c.level > 10 ? -1 : 5);
    for (auto [gun, label] : {std::pair{GunName::SMG3, c.smg3Label}, std::pair{GunName::SMG5, c.smg5Label}}) {
      NewWeaponButton* button = shop->Button(Index(shop, gun));
      ASSERT_TRUE(button);
      // The level changes the label alone. Both guns are unowned, so they stay locked even at 11.
      EXPECT_EQ(button->buttonState(), WeaponButtonState::Lock);
      EXPECT_EQ(button->unlockTxt->text, label);
      // Past the table the label is still active and merely has no text.
      EXPECT_TRUE(button->unlockTxt->gameObject()->activeSelf());
      EXPECT_TRUE(button->_notShow->activeSelf());
      EXPECT_FALSE(button->_select->gameObject()->activeSelf());
      EXPECT_FALSE(button->_notSelect->gameObject()->activeSelf());
      EXPECT_EQ(button->_skinIconImage->sprite, button->currentGun.blackIcon);
    }
    // An unlocked gun shows no label.
    EXPECT_FALSE(shop->Button(Index(shop, GunName::SMG1))->unlockTxt->gameObject()->activeSelf());
  }
}

// A catalogue of the first `n` guns of the game's.
std::shared_ptr<GunData> FirstGuns(size_t n) {
  // The guns are copied into a new catalogue, so the cached one keeps its full list. n must not
  // exceed the number of guns there.
  auto full = Resources::Load<GunData>(GunData::kResourcePath);
  auto small = std::make_shared<GunData>();
  small->guns.assign(full->guns.begin(), full->guns.begin() + static_cast<std::ptrdiff_t>(n));
  return small;
}

TEST_F(NewWeaponShopManagerTest, PagesHoldSixGunsEachInCatalogueOrder) {
  // Six guns just fill the first page and the seventh opens the second. The second container
  // exists in both cases, empty in the first.
  for (auto [guns, onSecond] : {std::pair{size_t{6}, 0}, std::pair{size_t{7}, 1}}) {
    SCOPED_TRACE(guns);
    NewWeaponShopManager* shop = Build(FirstGuns(guns));
    ASSERT_EQ(shop->menuContainers.size(), 2u);
    Transform* first = shop->menuContainers[0].Get();
    Transform* second = shop->menuContainers[1].Get();
    EXPECT_EQ(first->childCount(), 6);
    EXPECT_EQ(second->childCount(), onSecond);
    for (int i = 0; i < static_cast<int>(guns); ++i) {
      NewWeaponButton* button = shop->Button(i);
      ASSERT_TRUE(button);
      EXPECT_EQ(button->buttonId(), i);
      // Indexes 0 to 5 belong to the first page, and 6 is the first on the second.
      EXPECT_EQ(button->transform()->parent(), i < 6 ? first : second);
    }
    // The shop is removed and a frame run before the next catalogue is built, so the rounds do not
    // overlap.
    Object::Destroy(shop->gameObject());
    Frames(1);
  }
}

TEST_F(NewWeaponShopManagerTest, TheFirstGridsWidthSizesEveryGridOnceOnTheFirstSlide) {
  NewWeaponShopManager* shop = Build();
  RectTransform* page = shop->grids[0]->gameObject()->GetComponent<RectTransform>();
  // With both anchors at one point, sizeDelta is the size itself, so the page is exactly 500 wide
  // whatever its parent measures.
  page->anchorMin = page->anchorMax = {0.5f, 0.5f};
  page->sizeDelta = {500, 700};
  LogCapture log;
  shop->Show();
  for (const Ref<GridLayoutGroup>& grid : shop->grids) {
    EXPECT_EQ(grid->cellSize, (Vector2{210, 210}));
    // The negative vertical spacing draws the rows together: 210 - 14 puts them 196 apart.
    EXPECT_EQ(grid->spacing, (Vector2{14, -14}));
  }
  EXPECT_TRUE(log.Contains("cell width 500 (210, 210) (14, -14)"));
  // Once per run: a later width changes nothing.
  page->sizeDelta = {300, 700};
  // The shop has to close and open again, because the sizing is tied to the slide in.
  shop->OnClickClose();
  shop->Show();
  EXPECT_EQ(shop->grids[1]->cellSize, (Vector2{210, 210}));
}

TEST_F(NewWeaponShopManagerTest, AnEmptyCatalogueLogsTheSpriteErrorAndBuildsNoButton) {
  LogCapture log;
  // The catalogue is empty but not null, so Build does replace the game's with it.
  NewWeaponShopManager* shop = Build(std::make_shared<GunData>());
  EXPECT_TRUE(log.Contains(
      "Drag sprites from path Resources/skinicons to List<Sprite> sprites in UI/WeaponScrollMenu has script "
      "WeaponSelectManager"));
  EXPECT_TRUE(shop->spriteIcons.empty());
  // An index with no button answers Lock and does not fail.
  EXPECT_EQ(shop->ButtonState(0), WeaponButtonState::Lock);
  EXPECT_EQ(shop->menuContainers[0]->childCount(), 0);
}

TEST_F(NewWeaponShopManagerTest, ButtonStatesFollowOwnershipAndSelection) {
  SDKPlayerPrefs::SetString("KEY_SAVED_REWARD_GUNS", "PISTON1;SMG5");
  NewWeaponShopManager* shop = Build();
  const int pistol = Index(shop, GunName::PISTON1), smg1 = Index(shop, GunName::SMG1);
  const int smg3 = Index(shop, GunName::SMG3), smg5 = Index(shop, GunName::SMG5);
  EXPECT_EQ(shop->ButtonState(pistol), WeaponButtonState::Selected);  // the saved gun
  EXPECT_EQ(shop->ButtonState(smg3), WeaponButtonState::Lock);        // a reward gun not owned
  EXPECT_EQ(shop->ButtonState(smg5), WeaponButtonState::NotSelected);
  EXPECT_EQ(shop->ButtonState(smg1), WeaponButtonState::NotSelected);

  // The controller's gun loading: the earlier selection goes, the chosen button waits for its own redraw.
  shop->SetID(smg1, false);
  EXPECT_EQ(shop->currentSelectButton(), smg1);
  EXPECT_EQ(shop->ButtonState(pistol), WeaponButtonState::NotSelected);
  // A try gun other than the one in hand offers the use-gun button.
  EXPECT_TRUE(shop->_useCurrentGunButton->gameObject()->activeSelf());

  shop->UnLockAButton(smg3);
  // Ownership is not consulted: SMG3 is not in the saved list, yet it ends up selected.
  shop->SelectAButton(smg3);
  EXPECT_EQ(shop->ButtonState(smg3), WeaponButtonState::Selected);
  // The call is ignored for index 0, so the pistol keeps the unselected state that SetID gave it.
  shop->LockAButton(pistol);  // the first gun is never locked
  EXPECT_EQ(shop->ButtonState(pistol), WeaponButtonState::NotSelected);
  shop->LockAButton(smg5);
  EXPECT_EQ(shop->ButtonState(smg5), WeaponButtonState::Lock);
}

TEST_F(NewWeaponShopManagerTest, ShowPausesAndSlidesInClosingMakesThePreviewTheGunInHand) {
  NewWeaponShopManager* shop = Build();
  RectTransform* panel = shop->process.Get();
  LogCapture log;
  shop->Show();
  EXPECT_TRUE(log.Contains("Gun process show True"));
  ASSERT_FALSE(gPosts.empty());
  // Opening may post more than one pause, so the values are checked and not their number.
  EXPECT_TRUE(std::all_of(gPosts.begin(), gPosts.end(), [](const EventParam& p) { return std::any_cast<bool>(p); }));
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  Frames(45);  // 0.75 s
  // The x of ySlide is the panel's height when open, and its y the height when closed.
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, shop->ySlide.x);

  // Stands in for a tap on a card: the preview is kept apart from the gun in hand until the shop
  // closes.
  PlayerProfile::SetTempGunID(Index(shop, GunName::SMG3));
  // Drops the pauses from opening, so that what follows comes from closing.
  gPosts.clear();
  shop->OnClickClose();
  EXPECT_TRUE(log.Contains("Click close"));
  // Exactly one choice is announced, and it is the preview.
  EXPECT_EQ(gSelected, std::vector<int>{Index(shop, GunName::SMG3)});
  EXPECT_EQ(PlayerProfile::CurrentGunID(), Index(shop, GunName::SMG3));
  ASSERT_FALSE(gPosts.empty());
  // The last post decides whether the game runs, so that is the one that has to be false.
  EXPECT_FALSE(std::any_cast<bool>(gPosts.back()));
  Frames(45);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, shop->ySlide.y);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(NewWeaponShopManagerTest, CheckLockLeavesTheSelectionAndTurnOfThisMenuHidesThePanelLater) {
  NewWeaponShopManager* shop = Build();
  const int before = shop->currentSelectButton();
  LogCapture log;
  EXPECT_EQ(shop->CheckLock(Index(shop, GunName::SMG3)), WeaponButtonState::Lock);
  EXPECT_TRUE(log.Contains("check state lock"));
  // The answer is about ownership and not about selection, so even the selected pistol comes back
  // as NotSelected.
  EXPECT_EQ(shop->CheckLock(Index(shop, GunName::PISTON1)), WeaponButtonState::NotSelected);  // the saved gun
  EXPECT_EQ(shop->currentSelectButton(), before);

  shop->Show();
  // Lets the slide in finish first, so that it cannot affect when the panel goes.
  Frames(45);
  shop->TurnOfThisMenuLater();
  // The panel is still there after 25 frames, about 0.42 s, and gone after 35, about 0.58 s, so
  // the delay lies between the two.
  Frames(25);
  EXPECT_TRUE(shop->process->gameObject()->activeSelf());
  Frames(10);
  EXPECT_FALSE(shop->process->gameObject()->activeSelf());
}

// ------------------------------------------------------------------------------------------------
// The shop in the main scene, driven by taps on its cards.

class ShopInGameTest : public NewWeaponShopManagerTest {
 protected:
  void Load(const std::string& ownedRewardGuns = "PISTON1") {
    // Written before the scene loads, because the shop reads the owned guns as it builds.
    SDKPlayerPrefs::SetString("KEY_SAVED_REWARD_GUNS", ownedRewardGuns);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    shop = manager->_weaponSelectManager.Get();
    Frames(1);  // the shop builds on its first frame
    ASSERT_TRUE(shop && shop->isBuilt());
  }
  void Open() {
    shop->Show();
    Frames(45);  // the slide and a layout
  }
  int GunIndex(GunName gun) const { return Index(shop, gun); }
  // In screen pixels, the units in which the scripted touches are given.
  static Vector2 Centre(const Transform* element) {
    const Rect r = RectTransformUtility::ScreenRect(element);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Swipes to the card's page when it is not in view, then taps the card.
  void TapCard(GunName gun) {
    const int index = GunIndex(gun);
    PageView* pages = shop->menuContainers[0]->parent()->gameObject()->GetComponent<PageView>();
    // Integer division gives the page: with six guns to a page, index 5 is on page 0 and index 6
    // on page 1.
    const int page = index / NewWeaponShopManager::kGunsPerPage;
    if (pages->currentPage() != page) {
      const Rect view = RectTransformUtility::ScreenRect(pages->transform());
      // For a later page dir is -1, so the drag runs from 200 pixels right of the centre to 200
      // left of it, as a finger pulls the next page in. An earlier page reverses it.
      const float y = view.y + view.height / 2, dir = page > pages->currentPage() ? -1.0f : 1.0f;
      InputScript().Drag(0, {view.x + view.width / 2 - dir * 200, y}, {view.x + view.width / 2 + dir * 200, y}, 10);
      // Gives the page view time to settle; the card's place on screen is read after that.
      Frames(40);
      EXPECT_EQ(pages->currentPage(), page);
    }
    InputScript().Tap(0, Centre(shop->Button(index)->transform()));
    Frames(3);
  }
  void TapUseGun() {
    InputScript().Tap(0, Centre(shop->_useCurrentGunButton->transform()));
    Frames(3);
  }
  void Close() {
    InputScript().Tap(0, Centre(shop->_closeButton->transform()));
    // Covers the slide out, after which the panel is hidden.
    Frames(45);
  }
  // The same mesh object is shared with the catalogue, so comparing pointers tells which gun is
  // held.
  std::shared_ptr<Mesh> InHand() const { return GunManager::Instance()->instanceGun->GetComponent<MeshFilter>()->mesh; }
  bool UseShown() const { return shop->_useCurrentGunButton->gameObject()->activeSelf(); }
  // Frame and icon sprites of a card, as drawn.
  static std::pair<std::string, std::string> Look(NewWeaponButton* b) {
    // Each of the two frame images keeps its own sprite, so the one that belongs to the state is
    // read. A locked card would give the unselected frame's.
    const Image* frame = b->buttonState() == WeaponButtonState::Selected ? b->_select.Get() : b->_notSelect.Get();
    return {frame->sprite, b->_skinIconImage->sprite};
  }

  Manager* manager = nullptr;
  NewWeaponShopManager* shop = nullptr;
};

TEST_F(ShopInGameTest, TappingAnOwnedRewardGunPreviewsItAndClosingPutsItInHand) {
  Load("PISTON1;SMG3");
  const int smg3 = GunIndex(GunName::SMG3);
  Open();
  EXPECT_EQ(shop->ButtonState(0), WeaponButtonState::Selected);
  TapCard(GunName::SMG3);
  NewWeaponButton* card = shop->Button(smg3);
  EXPECT_EQ(card->buttonState(), WeaponButtonState::Selected);
  EXPECT_EQ(shop->ButtonState(0), WeaponButtonState::NotSelected);
  // An owned gun is drawn lit: the white frame with the colour icon.
  EXPECT_EQ(Look(card), (std::pair{card->whiteSelect, card->currentGun.icon}));
  EXPECT_EQ(InHand(), card->currentGun.mesh);  // the model swaps at once
  EXPECT_EQ(PlayerProfile::TempGunID(), smg3);
  EXPECT_FALSE(UseShown());
  // The model and the preview id change on the tap, but the controller's gun waits for the shop to
  // close.
  EXPECT_EQ(manager->current_gun_name, GunName::PISTON1);  // not yet the gun in play

  LogCapture log;
  Close();
  EXPECT_TRUE(log.Contains("Show Inter at Close_Shop"));
  EXPECT_TRUE(log.Contains("Click close"));
  EXPECT_FALSE(shop->process->gameObject()->activeSelf());
  EXPECT_EQ(manager->current_gun_name, GunName::SMG3);
  EXPECT_EQ(PlayerProfile::CurrentGunID(), smg3);
  EXPECT_FALSE(manager->isPaused());
  // Kept for the run only: the saved gun is still the pistol.
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "PISTON1");
}

TEST_F(ShopInGameTest, ATryGunIsShownDarkWithTheUseButtonAndClosingKeepsTheGunInHand) {
  Load();
  // Taken before the shop opens, to compare with after the taps.
  const std::shared_ptr<Mesh> pistol = InHand();
  Open();
  TapCard(GunName::SMG1);
  NewWeaponButton* card = shop->Button(GunIndex(GunName::SMG1));
  EXPECT_EQ(card->buttonState(), WeaponButtonState::Selected);
  EXPECT_EQ(Look(card), (std::pair{card->blackSelect, card->currentGun.blackIcon}));
  EXPECT_TRUE(UseShown());
  // Unlike an owned gun, a try gun does not swap the model; it has to be earned through the use
  // button.
  EXPECT_EQ(InHand(), pistol);

  // A locked card does not react.
  TapCard(GunName::SMG5);
  EXPECT_EQ(shop->ButtonState(GunIndex(GunName::SMG5)), WeaponButtonState::Lock);
  EXPECT_EQ(card->buttonState(), WeaponButtonState::Selected);

  Close();
  EXPECT_EQ(manager->current_gun_name, GunName::PISTON1);
  EXPECT_EQ(InHand(), pistol);
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "PISTON1");
}

TEST_F(ShopInGameTest, TheUseButtonWithNoVideoSaysSoAndChangesNothingAWatchedVideoTakesTheGun) {
  Load();
  Open();
  TapCard(GunName::SMG1);
  const int smg1 = GunIndex(GunName::SMG1);
  // Drops the choices announced while loading and previewing, so the list shows what the use
  // button causes.
  gSelected.clear();
  LogCapture log;
  TapUseGun();
  Frames(10);  // the controller answers 88 ms later
  EXPECT_TRUE(log.Contains("Show Rewarded Video in Ads Controller"));
  EXPECT_EQ(gToasts, std::vector<std::string>{"Video not available"});
  // Index 0, the pistol: the failed offer leaves the gun in hand as it was.
  EXPECT_EQ(PlayerProfile::CurrentGunID(), 0);
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "PISTON1");
  EXPECT_TRUE(gSelected.empty());
  EXPECT_TRUE(UseShown());

  // The reward: saved, in hand, announced, and the card lights up.
  shop->UseCurrentGun(true);
  EXPECT_TRUE(log.Contains(fmt::format("use gun {} to {}", smg1, smg1)));
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "SMG1");
  EXPECT_EQ(gSelected, std::vector<int>{smg1});
  EXPECT_EQ(manager->current_gun_name, GunName::SMG1);
  NewWeaponButton* card = shop->Button(smg1);
  EXPECT_EQ(InHand(), card->currentGun.mesh);
  // The same card that was dark as a try gun is now drawn lit, because its gun is the one in hand.
  EXPECT_EQ(Look(card), (std::pair{card->whiteSelect, card->currentGun.icon}));
  EXPECT_FALSE(UseShown());
}

// Without the game controller, whose gun loading redraws the selection through SetID.
TEST_F(NewWeaponShopManagerTest, TheFirstGunIsNeverLockedAndIgnoresGunChoices) {
  NewWeaponShopManager* shop = Build();
  shop->Show();
  NewWeaponButton* first = shop->Button(0);
  // Locking is tried through the shop and on the card itself, and both have to be refused.
  shop->LockAButton(0);
  first->SetLock();
  EXPECT_EQ(first->buttonState(), WeaponButtonState::Selected);
  EXPECT_FALSE(first->_notShow->activeSelf());
  // The other cards redraw on a choice made elsewhere; the first keeps what it shows.
  const int smg2 = Index(shop, GunName::SMG2);
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, smg2);
  EXPECT_EQ(shop->ButtonState(smg2), WeaponButtonState::Selected);
  // Two cards show as selected at this point, since the first one ignores the event and no
  // controller is there to clear it through SetID.
  EXPECT_EQ(first->buttonState(), WeaponButtonState::Selected);
  EXPECT_EQ(shop->ButtonState(Index(shop, GunName::SMG3)), WeaponButtonState::Lock);  // an unowned reward gun
  // Choosing the first gun still takes the selection from the other card.
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, 0);
  EXPECT_EQ(shop->ButtonState(smg2), WeaponButtonState::NotSelected);
}

TEST_F(ShopInGameTest, ReopeningShowsTheGunTheControllerChoseWhileTheShopWasClosed) {
  Load("PISTON1;SMG3");
  // One full round of opening and closing, so the choice below meets a shop that has already been
  // shown and whose cards have stopped listening.
  Open();
  Close();
  const int smg3 = GunIndex(GunName::SMG3);
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, smg3);
  // Makes sure that the controller took the gun, or the checks on the reopened shop would say
  // nothing.
  ASSERT_EQ(manager->current_gun_name, GunName::SMG3);
  Open();
  // The cards missed the event, so this state has to come from the redraw when the shop opens.
  EXPECT_EQ(shop->ButtonState(smg3), WeaponButtonState::Selected);
  EXPECT_EQ(shop->ButtonState(0), WeaponButtonState::NotSelected);
  EXPECT_FALSE(UseShown());
}

}  // namespace
