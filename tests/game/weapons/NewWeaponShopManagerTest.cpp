#include "game/weapons/NewWeaponShopManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/core/EventDispatcher.h"
#include "game/playerdata/GunPrefs.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/playerdata/UserData.h"
#include "game/services/SDKPlayerPrefs.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<EventParam> gPosts;
void RecordPause(const EventParam& p) { gPosts.push_back(p); }
std::vector<int> gSelected;
void RecordSelect(const EventParam& p) { gSelected.push_back(std::any_cast<int>(p)); }

class NewWeaponShopManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    KeyValueStore::Instance().DeleteAll();
    // The shop writes its unlock levels into the shared catalogue for the rest of the run.
    Resources::ClearCache();
    gPosts.clear();
    gSelected.clear();
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, &RecordPause);
    EventDispatcher::Instance()->RegisterListener(EventID::SelectNewGun, &RecordSelect);
  }
  void TearDown() override {
    EventDispatcher::Instance()->RemoveListener(EventID::Pause, &RecordPause);
    EventDispatcher::Instance()->RemoveListener(EventID::SelectNewGun, &RecordSelect);
    EngineTest::TearDown();
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
  }
  // The main scene's shop; it builds itself on its first frame.
  NewWeaponShopManager* Build() {
    auto t = Resources::Load<Template>("Scene/WeaponShop");
    EXPECT_TRUE(t);
    auto* shop = Instantiate(*t)->GetComponent<NewWeaponShopManager>();
    Frames(1);
    EXPECT_TRUE(shop->isBuilt());
    EXPECT_GT(shop->gunCount(), 6);
    return shop;
  }
  static int Index(NewWeaponShopManager* shop, GunName gun) {
    for (int i = 0; i < shop->gunCount(); ++i)
      if (shop->_gunData->guns[static_cast<size_t>(i)].gunName == gun) return i;
    return -1;
  }
  static std::map<std::string, std::string> AdsKeys(NewWeaponShopManager* shop) {
    std::map<std::string, std::string> out;
    for (const Gun& g : shop->_gunData->guns) {
      const std::string key = GunPrefs::GunAdsKey(g.gunName);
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
    EXPECT_EQ(keys.at(GunPrefs::GunAdsKey(g.gunName)), g.gunName == GunName::PISTON1 ? "absent" : "-1");
  }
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
  UserData::SetCurrentLevel(11);
  NewWeaponShopManager* shop = Build();
  EXPECT_EQ(shop->GetGunByName(GunName::SMG3)->levelUnlock, -1);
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
  EXPECT_TRUE(shop->_useCurrentGunButton->activeSelf());

  shop->UnLockAButton(smg3);
  shop->SelectAButton(smg3);
  EXPECT_EQ(shop->ButtonState(smg3), WeaponButtonState::Selected);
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
  EXPECT_TRUE(std::all_of(gPosts.begin(), gPosts.end(), [](const EventParam& p) { return std::any_cast<bool>(p); }));
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  Frames(45);  // 0.75 s
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, shop->ySlide.x);

  PlayerProfile::SetTempGunID(Index(shop, GunName::SMG3));
  gPosts.clear();
  shop->OnClickClose();
  EXPECT_TRUE(log.Contains("Click close"));
  EXPECT_EQ(gSelected, std::vector<int>{Index(shop, GunName::SMG3)});
  EXPECT_EQ(PlayerProfile::CurrentGunID(), Index(shop, GunName::SMG3));
  ASSERT_FALSE(gPosts.empty());
  EXPECT_FALSE(std::any_cast<bool>(gPosts.back()));
  Frames(45);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, shop->ySlide.y);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

}  // namespace
