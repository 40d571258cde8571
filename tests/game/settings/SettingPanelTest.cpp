/*
 * Tests a settings panel with a rating page at two levels: once built by hand from bare objects
 * and driven through its own methods, and once inside the loaded main scene, opened from the HUD
 * and driven by taps. Pause and Mute events land in file-level vectors, while the scene fixture
 * collects vibrations, opened pages and analytics in its members. Ads, button clicks and level
 * changes take frames to complete, so the tests run frames between an action and its check. A
 * small fixture in between covers the vibration setting alone.
 */
#include "game/settings/SettingPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/Texture.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Toggle.h"
#include "game/ads/AdsController.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"
#include "game/gameflow/UIMain.h"
#include "game/playerdata/UserData.h"
#include "game/services/RecordingAnalytics.h"
#include "game/settings/Vibration.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<bool> gPauses;
void RecordPause(const EventParam& p) { gPauses.push_back(std::any_cast<bool>(p)); }
// Tests compare the whole vector, so pauses left by an earlier test would fail the next one; the
// clearing is registered once here and not repeated in each SetUp.
StateRegistrar resetPauses(StateScope::Host, "SettingPanelTest pauses", [] { gPauses.clear(); });

// Supplies by hand the objects that the panel's fields point at. The tests call the panel's
// methods or invoke a button directly, so no control needs a position on the screen.
class SettingPanelTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, &RecordPause);
    GameObject::Create("AdsController")->AddComponent<AdsController>();
    // The panel starts switched off, as in the main scene.
    root = GameObject::Create("SettingPanel", nullptr, false);
    auto child = [&](const char* name, Transform* parent) { return GameObject::Create(name, parent); };
    // The panel's opening work, which posts Pause and lights the stars, runs when a test activates
    // the root. Adding the component under an inactive root leaves time to fill in the fields
    // below first.
    panel = root->AddComponent<SettingPanel>();
    GameObject* settings = child("Settings", root->transform());
    panel->settingPanel = settings;
    panel->privacyButton = child("PrivacyButton", settings->transform())->AddComponent<Button>();
    panel->termsButton = child("TermsButton", settings->transform())->AddComponent<Button>();
    panel->closeButton = child("CloseButton", settings->transform())->AddComponent<Button>();
    panel->ratePanelButton = child("RatePanelButton", settings->transform())->AddComponent<Button>();
    panel->soundToggle = child("SoundToggle", settings->transform())->AddComponent<Toggle>();
    panel->vibrationToggle = child("VibrationToggle", settings->transform())->AddComponent<Toggle>();
    panel->soundToggleBg = child("SoundToggleBg", settings->transform())->AddComponent<Image>();
    panel->vibraToggleBg = child("VibraToggleBg", settings->transform())->AddComponent<Image>();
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
  std::vector<std::string> Stars() const {
    std::vector<std::string> out;
    for (auto& s : panel->starGroup) out.push_back(s->sprite);
    return out;
  }
  GameObject* root = nullptr;
  SettingPanel* panel = nullptr;
};

// Star indices start at 0, so the preselected five stars are index 4. SetStar(2) lights indices 0
// to 2 and turns the other two white.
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

// SuggestRateUs() swaps the settings page for the rating page and holds the caller's action.
// Closing asks for an interstitial first; the action runs, the root goes inactive and Pause(false)
// goes out some frames later.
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
  // Straight after the click the ad has been asked for and nothing else has happened. An action
  // run at this point would move the game on under the interstitial.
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
  // Calls the close handler directly, with no SuggestRateUs() before it. The count stays at 1
  // because the action is dropped once it has run; if kept, it would run again on a later close.
  panel->CloseRateOnClick();
  Frames(10);
  EXPECT_EQ(closed, 1);
}

TEST_F(SettingPanelTest, RatingFiveStarsOpensTheStorePageAndFewerOnlyThanks) {
  testing_support::RecordingAnalytics rec;
  root->SetActive(true);
  {
    LogCapture log;
    // Index 2 is the third star, hence the "3" in the event below. A rating under five still
    // counts as having rated.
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

class VibrationTest : public testing_support::ProcessTest {};

// A vibration asked for while the setting is off is dropped, not saved up: the first 200 never
// arrives, the one after switching on does. The leading 50 shows that the setting starts on. With
// the vibrator removed, the last call does nothing.
TEST_F(VibrationTest, VibratesOnlyWhileTheSettingIsOn) {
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
}

// ------------------------------------------------------------------------------------------------
// The panel of the main scene, opened from the HUD and driven by taps on its controls.

std::vector<bool> gMutes;
void RecordMute(const EventParam& p) { gMutes.push_back(std::any_cast<bool>(p)); }
StateRegistrar resetMutes(StateScope::Host, "SettingPanelTest mutes", [] { gMutes.clear(); });

// Works on the main scene and replaces only its outside ends: vibration, page opening and
// analytics write into the members below. Load() fills manager, hud and panel, so it has to come
// before the helpers that use them.
class SettingPanelSceneTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    analytics.Install();
    EventDispatcher::Instance()->RegisterListener(EventID::Mute, &RecordMute);
    Vibration::SetVibrator([this](int64_t ms) { vibrations.push_back(ms); });
    // Pages open through the application's opener, as in a window run.
    Application::SetHeadless(false);
    Application::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
  }

  // The level is written before the scene loads so that the manager starts from it; 0 leaves the
  // store as it is. A failed ASSERT in here, or in Open() and Close(), ends just that helper, and
  // the test goes on to its next line.
  void Load(int storedLevel = 0) {
    if (storedLevel > 0) UserData::SetCurrentLevel(storedLevel);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    hud = GameObject::FindObjectOfType<UIMain>();
    ASSERT_TRUE(hud);
    panel = manager->_settingPanel.Get();
    ASSERT_TRUE(panel);
    Frames(1);
  }
  // A tap at the centre of a control: down in the next frame, up (the click) in the one after.
  static void Tap(const Component* control) {
    // The rectangle is read at the time of the tap, so the control has to be in its place by then.
    // A control at x 100 with width 40 is tapped at x 120.
    const Rect r = RectTransformUtility::ScreenRect(control->GetComponent<RectTransform>());
    InputScript().Tap(0, {r.x + r.width / 2, r.y + r.height / 2});
    Frames(2);
  }
  static void TapAt(Vector2 p) {
    InputScript().Tap(0, p);
    Frames(2);
  }
  // The HUD's settings button, then the interstitial's continuation.
  void Open() {
    Tap(manager->_settingButton.Get());
    Seconds(0.15);
    ASSERT_TRUE(panel->gameObject()->activeSelf());
  }
  // This uses the close button of the settings page, so that page must be showing. From the rating
  // page a test taps closeRateButton instead.
  void Close() {
    Tap(panel->closeButton.Get());
    Seconds(0.15);
    ASSERT_FALSE(panel->gameObject()->activeSelf());
  }
  Button* StarButton(int index) const { return panel->starGroup[static_cast<size_t>(index)]->GetComponent<Button>(); }
  int LitStars() const {
    int lit = 0;
    for (const auto& star : panel->starGroup) lit += star->sprite == panel->starYell;
    return lit;
  }
  int Shots() const { return static_cast<int>(manager->userAnalyticParam().FireTime); }
  // Frames are counted at 60 a second and rounded: 0.15 s is 9 frames and 2.1 s is 126. Without
  // the added half, a product a hair under a whole number would lose a frame.
  static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  testing_support::RecordingAnalytics analytics;
  std::vector<int64_t> vibrations;
  std::vector<std::string> opened;
  Manager* manager = nullptr;
  UIMain* hud = nullptr;
  SettingPanel* panel = nullptr;
};

// A point of the screen over no HUD button and, with the panel closed, over no control.
constexpr Vector2 kOpenSky{430, 760};

// The panel refers to its images by name, so a wrong name shows up only when it is loaded. The
// cast also gives null for a resource that is not a texture. The pairs have to differ, or both
// states would look the same and LitStars() would count every star.
TEST_F(SettingPanelSceneTest, TheSpritesThePanelNamesAreImagesOfTheContent) {
  Load();
  for (const std::string* sprite : {&panel->starYell, &panel->starWhite, &panel->toggleSoundOn, &panel->toggleSoundOff,
                                    &panel->toggleVibraOn, &panel->toggleVibraOff}) {
    SCOPED_TRACE(*sprite);
    EXPECT_TRUE(std::dynamic_pointer_cast<Texture>(Resources::Load(*sprite)));
  }
  EXPECT_NE(panel->starYell, panel->starWhite);
  EXPECT_NE(panel->toggleSoundOn, panel->toggleSoundOff);
  EXPECT_NE(panel->toggleVibraOn, panel->toggleVibraOff);
}

TEST_F(SettingPanelSceneTest, OpeningAlwaysShowsFiveLitStarsAndTheStoredSwitches) {
  UserData::SetSoundSetting(false);
  Load();
  Open();
  EXPECT_TRUE(panel->settingPanel->activeSelf());
  EXPECT_FALSE(panel->rateSuccess->activeSelf());
  EXPECT_FALSE(panel->soundToggle->isOn());
  EXPECT_EQ(panel->soundToggleBg->sprite, panel->toggleSoundOff);
  EXPECT_TRUE(panel->vibrationToggle->isOn());
  EXPECT_EQ(panel->vibraToggleBg->sprite, panel->toggleVibraOn);
  // Showing the stored state told nobody of a change.
  EXPECT_TRUE(gMutes.empty());

  Tap(panel->ratePanelButton.Get());
  EXPECT_FALSE(panel->settingPanel->activeSelf());
  EXPECT_TRUE(panel->rateSuccess->activeSelf());
  EXPECT_EQ(LitStars(), 5);
  Tap(StarButton(1));
  EXPECT_EQ(panel->currentRateIndex(), 1);
  EXPECT_EQ(LitStars(), 2);
  {
    LogCapture log;
    // Valid indices run from 0 to 4. One past the end is logged, and the earlier choice of 1
    // stays.
    panel->SetStar(5);
    EXPECT_TRUE(log.ContainsPrefix("SetStar: there is no star 5"));
    EXPECT_EQ(panel->currentRateIndex(), 1);
  }
  Tap(panel->closeRateButton.Get());
  Seconds(0.15);
  ASSERT_FALSE(panel->gameObject()->activeSelf());

  Open();
  EXPECT_EQ(panel->currentRateIndex(), 4);
  EXPECT_EQ(LitStars(), 5);
  EXPECT_TRUE(panel->settingPanel->activeSelf());
}

TEST_F(SettingPanelSceneTest, RatingSendsTheChosenStarsAndOnlyFiveOpenTheStorePage) {
  struct Case {
    int star;  // the star tapped before rating; -1 rates the preselected five at once
    std::string stars;
    std::vector<std::string> opened;
  };
  const std::string store = "market://details?id=" + Application::identifier();
  for (const Case& c : {Case{-1, "5", {store}}, Case{2, "3", {}}, Case{0, "1", {}}}) {
    SCOPED_TRACE(c.stars);
    Load();
    // Each round loads the scene again, so events and pages from loading or from the round before
    // are cleared before anything is counted.
    analytics.events.clear();
    opened.clear();
    Open();
    Tap(panel->ratePanelButton.Get());
    if (c.star >= 0) Tap(StarButton(c.star));
    LogCapture log;
    Tap(panel->rateUsButton.Get());
    EXPECT_TRUE(UserData::HasRate());
    ASSERT_EQ(analytics.Count("rate_us_show"), 1);
    EXPECT_EQ(analytics.Of("rate_us_show")[0].Text("rate_us_star"), c.stars);
    EXPECT_EQ(analytics.Count("rate_us_5star"), c.stars == "5" ? 1 : 0);
    EXPECT_EQ(log.Contains(Application::productName()), c.stars == "5");
    EXPECT_EQ(opened, c.opened);
    // The thank-you state replaces the stars, the title and the rate button.
    EXPECT_TRUE(panel->thanksText->activeSelf());
    EXPECT_TRUE(panel->smileRate->activeSelf());
    EXPECT_FALSE(panel->starGroupTransform->activeSelf());
    EXPECT_FALSE(panel->showTitleText->activeSelf());
    EXPECT_FALSE(panel->rateUsButton->gameObject()->activeSelf());
    // Clears the stored rating; otherwise HasRate() would already be true in the next round before
    // anything was tapped.
    KeyValueStore::Instance().DeleteAll();
  }
}

TEST_F(SettingPanelSceneTest, TheTenthWinPromptGoesOnToTheNextLevelWithOrWithoutARating) {
  for (bool rate : {true, false}) {
    SCOPED_TRACE(rate);
    Load(3);
    // With nine levels counted in the session, LoadNextLevel() brings the tenth and its prompt,
    // which appears only after a delay.
    Manager::sessionLevel = 9;
    manager->LoadNextLevel();
    Seconds(2.1);
    ASSERT_TRUE(panel->gameObject()->activeSelf());
    ASSERT_TRUE(panel->rateSuccess->activeSelf());
    if (rate) {
      Tap(StarButton(3));
      Tap(panel->rateUsButton.Get());
      ASSERT_TRUE(panel->thanksText->activeSelf());
    }
    // The prompt holds the level change back as its close action: the stored level is still 3,
    // rated or not, and becomes 4 once the panel closes.
    EXPECT_EQ(UserData::CurrentLevel(), 3);
    Tap(panel->closeRateButton.Get());
    // Checked in the frame the panel closes: the even level that follows may offer a gun a frame later,
    // and that offer pauses the game again.
    ASSERT_TRUE(Engine::RunUntil([this] { return !panel->gameObject()->activeSelf(); }, 30));
    EXPECT_EQ(UserData::CurrentLevel(), 4);
    EXPECT_EQ(Manager::level_number, 4);
    EXPECT_FALSE(manager->isPaused());
    EXPECT_EQ(analytics.Count("rate_us_show"), rate ? 1 : 0);
    analytics.events.clear();
    KeyValueStore::Instance().DeleteAll();
  }
}

TEST_F(SettingPanelSceneTest, TheSoundSwitchStoresItsStateAtOnceAndPostsMute) {
  Load();
  Open();
  Tap(panel->soundToggle.Get());
  // Stored by the tap itself, with no frame after it.
  EXPECT_FALSE(UserData::SoundSetting());
  // The -1 fallback tells a stored 0 from a key that was never written.
  EXPECT_EQ(KeyValueStore::Instance().GetInt("user_sound_setting", -1), 0);
  EXPECT_EQ(panel->soundToggleBg->sprite, panel->toggleSoundOff);
  // Mute carries the new state of the sound switch: false when sound goes off, true when it comes
  // back.
  EXPECT_EQ(gMutes, std::vector<bool>{false});
  Tap(panel->soundToggle.Get());
  EXPECT_TRUE(UserData::SoundSetting());
  EXPECT_EQ(panel->soundToggleBg->sprite, panel->toggleSoundOn);
  EXPECT_EQ(gMutes, (std::vector<bool>{false, true}));
  // The vibration setting is its own.
  EXPECT_TRUE(UserData::VibrationSetting());
}

TEST_F(SettingPanelSceneTest, WithVibrationOffShotsDoNotVibrateAndOnAgainTheNextOneDoes) {
  Load();
  Open();
  Tap(panel->vibrationToggle.Get());
  EXPECT_FALSE(UserData::VibrationSetting());
  EXPECT_EQ(KeyValueStore::Instance().GetInt("user_vibration_setting", -1), 0);
  EXPECT_EQ(panel->vibraToggleBg->sprite, panel->toggleVibraOff);
  // The open panel takes the touches: nothing fires behind it.
  TapAt(kOpenSky);
  EXPECT_EQ(Shots(), 0);
  Close();
  TapAt(kOpenSky);
  // The shot is asserted first: without it, an empty vibration list would prove nothing.
  ASSERT_EQ(Shots(), 1);
  EXPECT_TRUE(vibrations.empty());

  Open();
  Tap(panel->vibrationToggle.Get());
  EXPECT_EQ(panel->vibraToggleBg->sprite, panel->toggleVibraOn);
  Close();
  TapAt(kOpenSky);
  ASSERT_EQ(Shots(), 2);
  EXPECT_EQ(vibrations, std::vector<int64_t>{50});
}

// The addresses are looked up at the tap, so the same open panel follows each reload of the
// settings. Only http and https addresses are opened: the file: and javascript: values open
// nothing, and an unset address is logged with its setting and variable names.
TEST_F(SettingPanelSceneTest, ThePageButtonsOpenTheAddressesOfTheSettings) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::vector<std::string> opened;
    const char* warning;
  };
  const Case cases[] = {
      {{{"DRUMLIN_PRIVACY_POLICY_URL", "https://pages.example/privacy"},
        {"DRUMLIN_TERMS_OF_USE_URL", "https://pages.example/terms"}},
       {"https://pages.example/privacy", "https://pages.example/terms"},
       nullptr},
      {{}, {}, "No page to open: the setting \"privacy_policy_url\" (DRUMLIN_PRIVACY_POLICY_URL) is not set"},
      {{{"DRUMLIN_PRIVACY_POLICY_URL", "file:///etc/passwd"}, {"DRUMLIN_TERMS_OF_USE_URL", "javascript:alert(1)"}},
       {},
       "No page to open: environment DRUMLIN_PRIVACY_POLICY_URL is not an http or https address"},
  };
  Load();
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened.size());
    // The path is meant not to exist, so that no settings file adds to the environment map of the
    // case.
    Settings::Load(std::filesystem::path("/nonexistent/drumlin-settings.json"), c.environment);
    opened.clear();
    LogCapture log;
    Tap(panel->privacyButton.Get());
    Tap(panel->termsButton.Get());
    EXPECT_EQ(opened, c.opened);
    if (c.warning) {
      EXPECT_TRUE(log.Contains(c.warning));
    }
    // The panel stays open on its page.
    EXPECT_TRUE(panel->settingPanel->activeSelf());
  }
}

}  // namespace
