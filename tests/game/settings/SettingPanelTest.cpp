#include "game/settings/SettingPanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsController.h"
#include "game/core/EventDispatcher.h"
#include "game/playerdata/UserData.h"
#include "game/services/RecordingAnalytics.h"
#include "game/settings/Vibration.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<bool> gPauses;
void RecordPause(const EventParam& p) { gPauses.push_back(std::any_cast<bool>(p)); }

class SettingPanelTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    KeyValueStore::Instance().DeleteAll();
    gPauses.clear();
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, &RecordPause);
    GameObject::Create("AdsController")->AddComponent<AdsController>();
    // The panel starts switched off, as in the main scene.
    root = GameObject::Create("SettingPanel", nullptr, false);
    auto child = [&](const char* name, Transform* parent) { return GameObject::Create(name, parent); };
    panel = root->AddComponent<SettingPanel>();
    panel->settingPanel = child("Settings", root->transform());
    GameObject* rate = child("Rate", root->transform());
    panel->rateSuccess = rate;
    GameObject* stars = child("Stars", rate->transform());
    panel->starGroupTransform = stars;
    for (int i = 0; i < 5; ++i) panel->starGroup.push_back(child("Star", stars->transform())->AddComponent<Image>());
    panel->smileRate = child("Smile", rate->transform());
    panel->thanksText = child("Thanks", rate->transform());
    panel->showTitleText = child("Title", rate->transform());
    panel->rateUsButton = child("RateButton", rate->transform())->AddComponent<Button>();
    panel->closeRateButton = child("CloseRateButton", rate->transform())->AddComponent<Button>();
    panel->starYell = "StarYellow";
    panel->starWhite = "StarWhite";
  }
  void TearDown() override {
    EventDispatcher::Instance()->RemoveListener(EventID::Pause, &RecordPause);
    EngineTest::TearDown();
    KeyValueStore::Instance().DeleteAll();
  }
  std::vector<std::string> Stars() const {
    std::vector<std::string> out;
    for (auto& s : panel->starGroup) out.push_back(s->sprite);
    return out;
  }
  GameObject* root = nullptr;
  SettingPanel* panel = nullptr;
};

TEST_F(SettingPanelTest, OpeningPausesAndShowsTheSettingsPageWithFiveStars) {
  root->SetActive(true);
  EXPECT_EQ(gPauses, std::vector<bool>{true});
  EXPECT_TRUE(panel->settingPanel->activeSelf());
  EXPECT_FALSE(panel->rateSuccess->activeSelf());
  EXPECT_EQ(panel->currentRateIndex(), 4);
  EXPECT_EQ(Stars(), std::vector<std::string>(5, "StarYellow"));
  panel->SetStar(2);
  EXPECT_EQ(Stars(), (std::vector<std::string>{"StarYellow", "StarYellow", "StarYellow", "StarWhite", "StarWhite"}));
}

TEST_F(SettingPanelTest, TheRatingPromptRunsItsCloseActionOnceAfterTheInterstitialAndResumes) {
  root->SetActive(true);
  int closed = 0;
  panel->SuggestRateUs([&] { ++closed; });
  EXPECT_FALSE(panel->settingPanel->activeSelf());
  EXPECT_TRUE(panel->rateSuccess->activeSelf());
  EXPECT_TRUE(panel->showTitleText->activeSelf());
  EXPECT_FALSE(panel->thanksText->activeSelf());

  LogCapture log;
  Frames(1);  // the panel wires its buttons when it starts
  panel->closeRateButton->onClick.Invoke();
  EXPECT_TRUE(log.Contains("Show Inter at Close_Rate"));
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(root->activeSelf());
  Frames(10);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(gPauses, (std::vector<bool>{true, false}));
  // Closing resets the rating page to its unsent look.
  EXPECT_TRUE(panel->rateUsButton->gameObject()->activeSelf());
  EXPECT_FALSE(panel->smileRate->activeSelf());

  // Opened from the HUD later, its close action is gone.
  root->SetActive(true);
  panel->CloseRateOnClick();
  Frames(10);
  EXPECT_EQ(closed, 1);
}

TEST_F(SettingPanelTest, RatingFiveStarsOpensTheStorePageAndFewerOnlyThanks) {
  testing_support::RecordingAnalytics rec;
  root->SetActive(true);
  {
    LogCapture log;
    panel->SetStar(2);
    panel->OnRateUsClick();
    EXPECT_FALSE(log.ContainsPrefix("OpenURL"));
  }
  EXPECT_TRUE(UserData::HasRate());
  EXPECT_TRUE(panel->thanksText->activeSelf());
  EXPECT_FALSE(panel->rateUsButton->gameObject()->activeSelf());
  ASSERT_EQ(rec.Names(), std::vector<std::string>{"rate_us_show"});
  EXPECT_EQ(rec.events[0].Text("rate_us_star"), "3");

  LogCapture log;
  panel->SetStar(4);
  panel->OnRateUsClick();
  EXPECT_TRUE(log.Contains("OpenURL: market://details?id=" + Application::identifier()));
  EXPECT_EQ(rec.Count("rate_us_5star"), 1);
}

TEST(VibrationTest, VibratesOnlyWhileTheSettingIsOn) {
  KeyValueStore::Instance().DeleteAll();
  std::vector<int64_t> felt;
  Vibration::SetVibrator([&](int64_t ms) { felt.push_back(ms); });
  Vibration::Vibrate(50);
  UserData::SetVibrationSetting(false);
  Vibration::Vibrate(200);
  UserData::SetVibrationSetting(true);
  Vibration::Vibrate(200);
  Vibration::SetVibrator(nullptr);
  Vibration::Vibrate(50);
  EXPECT_EQ(felt, (std::vector<int64_t>{50, 200}));
  KeyValueStore::Instance().DeleteAll();
}

}  // namespace
