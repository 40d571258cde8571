// Every screen's failure toast is seen: the line that shows it is drawn over the screen that posted it
// and over every other panel, the settings panel included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "game/combat/GunManager.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"
#include "game/settings/SettingPanel.h"
#include "game/weapons/NewWeaponButton.h"
#include "game/weapons/NewWeaponShopManager.h"
#include "game/weapons/RewardSceneManager.h"
#include "game/weapons/WeaponButton.h"
#include "game/weapons/WeaponSelectManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Loads the main scene afresh for each case and offers helpers to tap and to open the settings
// panel over it.
class ToastOverPanelsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
    Manager::level_number = 0;
  }
  void TearDown() override {
    EngineTest::TearDown();
    // The wipe follows the base teardown, so that anything stored while that runs is removed as
    // well.
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
  }
  // Level 2 makes the try offer at once; level 1 does not.
  void Load(int level) {
    // Runs once per case within a single test, so saves from the previous case must go first. The
    // wipe comes before the level is set, so it cannot undo that setting.
    KeyValueStore::Instance().DeleteAll();
    Manager::level_number = 0;
    UserData::SetCurrentLevel(level);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    Frames(2);
  }
  static void Tap(const Transform* t) {
    const Rect r = RectTransformUtility::ScreenRect(t);
    InputScript().Tap(0, {r.x + r.width / 2, r.y + r.height / 2});
    Frames(3);
  }
  void OpenSettings() {
    // The true argument includes inactive objects, which is needed because the panel is still
    // switched off.
    SettingPanel* settings = GameObject::FindObjectOfType<SettingPanel>(true);
    ASSERT_TRUE(settings);
    settings->gameObject()->SetActive(true);
    Frames(2);
  }

  Manager* manager = nullptr;
};

// What the UI draws, bottom to top.
std::vector<GameObject*> DrawOrder() {
  std::vector<GameObject*> order;
  // Objects are appended as they are visited, so a higher index means drawn later and therefore on
  // top.
  RectTransformUtility::ForEachInDrawOrder(
      [&](const RectTransformUtility::Visit& v) { order.push_back(v.gameObject); });
  return order;
}

// The walk starts at the object itself, so an object counts as being under itself. It ends with
// false when there is no further parent.
bool Under(const GameObject* go, const GameObject* root) {
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

TEST_F(ToastOverPanelsTest, EachScreensFailureToastIsDrawnOverEveryPanel) {
  struct Case {
    const char* screen;
    int level;
    const char* text;
    // Opens the screen and makes its rewarded video fail; answers the screen's root, drawn under the toast.
    std::function<GameObject*()> fail;
  };
  // The lambdas capture this and read manager when they are called, which is after Load has
  // replaced it; a copied pointer would belong to an earlier scene.
  const Case cases[] = {
      {"weapon shop, use-gun button", 1, "Video not available",
       [this]() -> GameObject* {
         NewWeaponShopManager* shop = manager->_weaponSelectManager.Get();
         shop->Show();
         // Tap reads the button's position at that moment, so the shop gets 0.75 s to open first.
         Frames(45);
         const int smg1 = GunManager::Instance()->GetGunIdByGunName(GunName::SMG1);
         Tap(shop->Button(smg1)->transform());
         EXPECT_TRUE(shop->_useCurrentGunButton->gameObject()->activeInHierarchy());
         Tap(shop->_useCurrentGunButton->transform());
         return shop->gameObject();
       }},
      {"weapon list menu, a locked gun's ad button", 1, "Video not available",
       []() -> GameObject* {
         WeaponSelectManager* menu = GameObject::FindObjectOfType<WeaponSelectManager>(true);
         menu->Show();
         Frames(50);
         const int smg1 = GunManager::Instance()->GetGunIdByGunName(GunName::SMG1);
         // The gun id doubles as the index into the button list; at() throws if the list is too
         // short.
         Tap(menu->_weaponButtonList.at(static_cast<size_t>(smg1))->_adsButtons[0]->transform());
         return menu->gameObject();
       }},
      {"try-gun offer, use button", 2, "Reward not available",
       [this]() -> GameObject* {
         RewardSceneManager* panel = manager->reward_object.Get();
         EXPECT_TRUE(panel->TryGunPanel->activeInHierarchy()) << "level 2 offers a gun";
         Tap(panel->UseGunButton->transform());
         return panel->UI.Get();
       }},
  };
  for (const Case& c : cases)
    for (const bool settingsOnTop : {false, true}) {
      SCOPED_TRACE(std::string(c.screen) + (settingsOnTop ? ", settings panel open" : ""));
      Load(c.level);
      GameObject* screen = c.fail();
      // Settings open before the answer arrives: three frames in Tap and two here are about 83 ms,
      // less than 88 ms. The toast therefore has to appear over a panel that is already open.
      if (settingsOnTop) OpenSettings();
      Frames(8);  // the ads controller answers 88 ms later

      const std::vector<GameObject*> order = DrawOrder();
      // The list size stands for not found. The loop does not stop at a match, so the topmost line
      // with the text is the one judged.
      size_t toast = order.size();
      for (size_t i = 0; i < order.size(); ++i)
        if (const Text* line = order[i]->GetComponent<Text>(); line && line->text == c.text) toast = i;
      ASSERT_LT(toast, order.size()) << "no line showing \"" << c.text << "\" is drawn";
      // Without this check the test could pass with the screen closed and nothing beneath the
      // toast.
      bool screenDrawn = false;
      for (size_t i = 0; i < toast; ++i) screenDrawn = screenDrawn || Under(order[i], screen);
      EXPECT_TRUE(screenDrawn) << "the screen is open under the toast";
      // Keeps the name of the first object drawn after the toast, for the failure message. The
      // toast's own children are allowed, since they are part of it.
      std::string over;
      for (size_t i = toast + 1; i < order.size() && over.empty(); ++i)
        if (!Under(order[i], order[toast])) over = order[i]->name();
      EXPECT_EQ(over, "") << "drawn over the toast";

      // A second on, the line is gone.
      Frames(60);
      // Only drawn objects are searched, because a hidden line may keep its old text.
      for (GameObject* go : DrawOrder()) {
        const Text* line = go->GetComponent<Text>();
        EXPECT_FALSE(line && line->text == c.text) << go->name() << " still shows the toast";
      }
    }
}

}  // namespace
