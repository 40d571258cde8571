#include "game/gameflow/UIMain.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/ads/AdsController.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"
#include "game/settings/SettingPanel.h"
#include "game/weapons/NewWeaponShopManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The main scene with its HUD, driven by taps on the screen.
class UIMainTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    hud = GameObject::FindObjectOfType<UIMain>();
    ASSERT_TRUE(hud);
    panel = GameObject::FindObjectOfType<SettingPanel>(true);
    ASSERT_TRUE(panel);
  }
  // A tap at the centre of a HUD child: down in the next frame, up (the click) in the one after.
  void Tap(const char* hudChild) {
    const Rect r = RectTransformUtility::ScreenRect(Child(hudChild)->GetComponent<RectTransform>());
    InputScript().Tap(0, {r.x + r.width / 2, r.y + r.height / 2});
    Frames(2);
  }
  GameObject* Child(const char* name) const {
    for (Transform* t : hud->transform()->children())
      if (t->gameObject()->name() == name) return t->gameObject();
    ADD_FAILURE() << "the HUD has no " << name;
    return hud->gameObject();
  }
  int Shots() const { return static_cast<int>(manager->userAnalyticParam().FireTime); }
  bool ToastShown() const { return hud->infoText->gameObject()->activeSelf(); }
  static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  Manager* manager = nullptr;
  UIMain* hud = nullptr;
  SettingPanel* panel = nullptr;
};

TEST_F(UIMainTest, TheTestReplayButtonIsHiddenOnceTheHudStarts) {
  // Authored visible: only the HUD's start hides it.
  ASSERT_TRUE(hud->TestReplayBtn);
  EXPECT_EQ(hud->TestReplayBtn->gameObject(), Child("ReplayButton"));
  Frames(1);
  EXPECT_FALSE(hud->TestReplayBtn->gameObject()->activeSelf());
  EXPECT_FALSE(ToastShown());
}

TEST_F(UIMainTest, EachToastHidesTheLineOneRealSecondAfterItBegan) {
  // Real time, not game time: a slowed game does not hold the line on screen.
  for (float timeScale : {1.0f, 0.25f}) {
    SCOPED_TRACE(timeScale);
    Time::SetTimeScale(timeScale);
    EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Video not available");
    EXPECT_TRUE(ToastShown());
    EXPECT_EQ(hud->infoText->text, "Video not available");
    Seconds(0.5);
    EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Reward not available");
    EXPECT_EQ(hud->infoText->text, "Reward not available");
    Seconds(0.45);
    EXPECT_TRUE(ToastShown());
    // The first toast's hide cuts the second one short.
    Seconds(0.1);
    EXPECT_FALSE(ToastShown());
    // The second toast's own hide finds the line hidden already; nothing shows it again.
    Seconds(0.6);
    EXPECT_FALSE(ToastShown());
  }
}

TEST_F(UIMainTest, TheToastListenerLivesWhileTheHudIsOnAndBadPayloadsAreRefused) {
  EventDispatcher* bus = EventDispatcher::Instance();
  const size_t listening = bus->ListenerCount(EventID::ShowToast);
  EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Video not available");
  ASSERT_TRUE(ToastShown());
  // Hidden with the HUD mid-toast, the line does not come back with it.
  hud->gameObject()->SetActive(false);
  EXPECT_EQ(bus->ListenerCount(EventID::ShowToast), listening - 1);
  hud->gameObject()->SetActive(true);
  EXPECT_EQ(bus->ListenerCount(EventID::ShowToast), listening);
  EXPECT_FALSE(ToastShown());

  // Called directly: other listeners of the bus may read the payload their own way.
  LogCapture log;
  EXPECT_NO_THROW(hud->ShowToast(EventParam(42)));
  EXPECT_TRUE(log.ContainsPrefix("ShowToast: the payload is not a text"));
  EXPECT_FALSE(ToastShown());
}

TEST_F(UIMainTest, TheSettingsButtonOpensThePanelOnlyWhenTheInterstitialContinues) {
  Frames(1);
  LogCapture log;
  Tap("SettingButton");
  EXPECT_TRUE(log.Contains("Show Inter at Open_Setting"));
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(manager->isPaused());
  // No ad can show here: the continuation runs once the controller's 88 ms have passed.
  Seconds(0.15);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(panel->settingPanel->activeSelf());
  EXPECT_TRUE(manager->isPaused());
  EXPECT_EQ(Shots(), 0);

  hud->OpenSetting(false);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  Seconds(0.15);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(manager->isPaused());
}

TEST_F(UIMainTest, TheGunsButtonOpensTheShopAtOnceAndFiresNothing) {
  Frames(1);
  NewWeaponShopManager* shop = manager->_weaponSelectManager.Get();
  ASSERT_FALSE(shop->process->gameObject()->activeSelf());
  LogCapture log;
  Tap("WeaponMenuButton");
  EXPECT_TRUE(log.Contains("Show Inter at Open_Shop"));
  EXPECT_TRUE(log.Contains("Onclick gun"));
  EXPECT_TRUE(shop->process->gameObject()->activeSelf());
  EXPECT_TRUE(manager->isPaused());
  // The interstitial's empty continuation changes nothing later.
  Seconds(0.2);
  EXPECT_TRUE(shop->process->gameObject()->activeSelf());
  EXPECT_EQ(Shots(), 0);
}

}  // namespace

namespace {

// The gauge stretches with the screen between the corner buttons; at no phone width may it reach
// under one of them (a tap there would open a screen instead of reading the gauge).
TEST_F(UIMainTest, TheGaugeStaysClearOfTheHudButtonsAtEveryWidth) {
  for (const auto& [w, h] : {std::pair{480, 854}, std::pair{720, 1280}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    ASSERT_TRUE(Screen::SetResolution(w, h));
    const Rect gauge = RectTransformUtility::ScreenRect(Child("ProgressGauge")->GetComponent<RectTransform>());
    EXPECT_GT(gauge.width, 0.0f);
    for (const char* button : {"WeaponMenuButton", "SettingButton", "ReplayButton"}) {
      const Rect b = RectTransformUtility::ScreenRect(Child(button)->GetComponent<RectTransform>());
      const Rect overlap = RectTransformUtility::Intersect(gauge, b);
      EXPECT_TRUE(overlap.width <= 0.0f || overlap.height <= 0.0f) << button;
      // Every button stays on the screen.
      EXPECT_GE(b.x, 0.0f) << button;
      EXPECT_LE(b.x + b.width, static_cast<float>(w)) << button;
    }
  }
}

}  // namespace

namespace {

// The main scene as it runs: its networks start half a second in and the banner comes up at the bottom;
// the weapon menu button moves up by the banner's height, so the ad never covers it.
TEST_F(UIMainTest, TheBannerComesUpAtTheBottomAndTheWeaponMenuButtonStaysClearOfIt) {
  const Rect before = RectTransformUtility::ScreenRect(Child("WeaponMenuButton")->GetComponent<RectTransform>());
  EXPECT_EQ(AdsController::BannerHeightBottom(), 0.0f);
  Seconds(5);
  const float banner = AdsController::BannerHeightBottom();
  ASSERT_GT(banner, 0.0f);
  const Rect after = RectTransformUtility::ScreenRect(Child("WeaponMenuButton")->GetComponent<RectTransform>());
  EXPECT_FLOAT_EQ(after.y, before.y + banner);
  EXPECT_GE(after.y, banner);
}

}  // namespace
