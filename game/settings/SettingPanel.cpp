/*
 * Runs the settings panel and the rating page that shares its object. Start connects the controls;
 * each enabling posts the pause event and redraws the page from UserData, and each disabling ends
 * the pause and resets the rating page. Switch changes go straight to UserData, so there is
 * nothing to save on closing. Both close buttons go through an interstitial first and end in
 * CloseSelf, which deactivates the object and so leads to OnDisable.
 */
#include "game/settings/SettingPanel.h"

#include <utility>

#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/device/DesktopUrlOpener.h"
#include "engine/settings/Settings.h"
#include "engine/ui/UIAction.h"
#include "game/ads/AdsController.h"
#include "game/core/EventDispatcher.h"
#include "game/playerdata/UserData.h"
#include "game/services/GameAnalytics.h"

namespace {

// Binds the authored field names to the members. The code below uses the Required references
// without a null check, while the entries of starGroup are checked one by one.
engine::Registrar reg([] {
  engine::RegisterComponent<SettingPanel>("SettingPanel")
      .Required("privacyButton", &SettingPanel::privacyButton)
      .Required("termsButton", &SettingPanel::termsButton)
      .Required("settingPanel", &SettingPanel::settingPanel)
      .Required("rateSuccess", &SettingPanel::rateSuccess)
      .Required("starGroupTransform", &SettingPanel::starGroupTransform)
      .Required("smileRate", &SettingPanel::smileRate)
      .Required("thanksText", &SettingPanel::thanksText)
      .Required("showTitleText", &SettingPanel::showTitleText)
      .Required("closeButton", &SettingPanel::closeButton)
      .Required("closeRateButton", &SettingPanel::closeRateButton)
      .Required("rateUsButton", &SettingPanel::rateUsButton)
      .Required("ratePanelButton", &SettingPanel::ratePanelButton)
      .Field("starGroup", &SettingPanel::starGroup)
      .Field("starYell", &SettingPanel::starYell)
      .Field("starWhite", &SettingPanel::starWhite)
      .Required("vibrationToggle", &SettingPanel::vibrationToggle)
      .Required("soundToggle", &SettingPanel::soundToggle)
      .Required("vibraToggleBg", &SettingPanel::vibraToggleBg)
      .Required("soundToggleBg", &SettingPanel::soundToggleBg)
      .Field("toggleVibraOn", &SettingPanel::toggleVibraOn)
      .Field("toggleVibraOff", &SettingPanel::toggleVibraOff)
      .Field("toggleSoundOn", &SettingPanel::toggleSoundOn)
      .Field("toggleSoundOff", &SettingPanel::toggleSoundOff);
  // Registered by name so that the stars' authored buttons can call it with their index; Start
  // does not wire them.
  engine::RegisterUIAction("SettingPanel.SetStar", &SettingPanel::SetStar);
});

// The index of the fifth star, counted from 0, not the number of stars.
constexpr int kFiveStars = 4;

void Show(const engine::Ref<engine::GameObject>& object, bool show) { object->SetActive(show); }

void Show(const engine::Ref<engine::Button>& button, bool show) { button->gameObject()->SetActive(show); }

// An interstitial, or the closing at once when the scene has no ads controller.
void AfterInterstitial(InterstitialPositionType position, std::function<void()> closed) {
  // With a controller, closed is handed over and may run later; without one it runs before this
  // function returns. Callers must cope with both.
  if (AdsController* ads = AdsController::Instances.Get()) {
    ads->ShowInterstitial(std::move(closed), position);
    return;
  }
  engine::Log::Warning("No ads controller: the panel closes without an interstitial");
  closed();
}

}  // namespace

void SettingPanel::Start() {
  // Adds the listener and records how to remove it. The listener captures this, so it must not
  // outlive the panel; the removal captures the Ref instead of the raw pointer, so a button
  // destroyed before the panel is skipped.
  const auto wire = [this](const engine::Ref<engine::Button>& button, void (SettingPanel::*handler)()) {
    engine::Button* b = button.Get();
    const engine::ListenerHandle handle = b->onClick.AddListener(this, [this, handler] { (this->*handler)(); });
    _unwire.push_back([button, handle] {
      if (engine::Button* live = button.Get()) live->onClick.RemoveListener(handle);
    });
  };
  const auto wireToggle = [this](const engine::Ref<engine::Toggle>& toggle, void (SettingPanel::*handler)(bool)) {
    engine::Toggle* t = toggle.Get();
    const engine::ListenerHandle handle =
        t->onValueChanged.AddListener(this, [this, handler](bool on) { (this->*handler)(on); });
    _unwire.push_back([toggle, handle] {
      if (engine::Toggle* live = toggle.Get()) live->onValueChanged.RemoveListener(handle);
    });
  };
  wire(privacyButton, &SettingPanel::PrivacyOnClick);
  wire(termsButton, &SettingPanel::TermsOnClick);
  wire(closeButton, &SettingPanel::CloseOnClick);
  wire(closeRateButton, &SettingPanel::CloseRateOnClick);
  wireToggle(vibrationToggle, &SettingPanel::VibraClick);
  wireToggle(soundToggle, &SettingPanel::SoundClick);
  wire(rateUsButton, &SettingPanel::OnRateUsClick);
  wire(ratePanelButton, &SettingPanel::OpenRatePanel);
}

// Undoes what Start connected, so controls that outlive the panel no longer call into it.
void SettingPanel::OnDestroy() {
  for (const auto& unwire : _unwire) unwire();
  _unwire.clear();
}

void SettingPanel::OnEnable() {
  // Paired with the false posted in OnDisable: the pause lasts exactly as long as the panel is
  // enabled.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  UpdateUI();
}

void SettingPanel::OnDisable() {
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  // Brings back the stars, title and rate button that a sent rating hid. OpenRatePanel does not
  // show the stars or the button itself, so without this the next opening would lack them.
  ShowRateSuccess(false);
}

void SettingPanel::UpdateUI() {
  const bool sound = UserData::SoundSetting();
  const bool vibration = UserData::VibrationSetting();
  // Showing the stored state is no change of it: the switches stay silent.
  soundToggle->SetIsOnWithoutNotify(sound);
  vibrationToggle->SetIsOnWithoutNotify(vibration);
  UpdateUISound(sound);
  UpdateUIVibra(vibration);
  // All five stars are lit in advance, so pressing the rate button without touching a star counts
  // as five.
  SetStar(kFiveStars);
  Show(settingPanel, true);
  Show(rateSuccess, false);
}

void SettingPanel::UpdateUISound(bool isOn) { soundToggleBg->sprite = isOn ? toggleSoundOn : toggleSoundOff; }

void SettingPanel::UpdateUIVibra(bool isOn) { vibraToggleBg->sprite = isOn ? toggleVibraOn : toggleVibraOff; }

void SettingPanel::SoundClick(bool isOn) {
  UserData::SetSoundSetting(isOn);
  UpdateUISound(isOn);
  // The event carries the switch's state: true means sound is on.
  EventDispatcher::Instance()->PostEvent(EventID::Mute, isOn);
}

void SettingPanel::VibraClick(bool isOn) {
  UserData::SetVibrationSetting(isOn);
  UpdateUIVibra(isOn);
}

// The callback is kept until CloseRateOnClick runs it; a second call before that replaces it. Call
// this with the panel already active, because enabling it afterwards runs UpdateUI, which switches
// back to the settings page.
void SettingPanel::SuggestRateUs(std::function<void()> closeSuggest) {
  _closeSuggestRate = std::move(closeSuggest);
  OpenRatePanel();
}

void SettingPanel::OpenRatePanel() {
  Show(settingPanel, false);
  Show(rateSuccess, true);
  Show(showTitleText, true);
  Show(thanksText, false);
  Show(smileRate, false);
}

// Switches the rating page between its two states: false shows the question with stars and button,
// true the thanks.
void SettingPanel::ShowRateSuccess(bool showRate) {
  Show(starGroupTransform, !showRate);
  Show(showTitleText, !showRate);
  Show(rateUsButton, !showRate);
  Show(smileRate, showRate);
  Show(thanksText, showRate);
}

void SettingPanel::SetStar(int index) {
  // Star indexes are authored with the stars' buttons; one outside the row would send a rating no
  // player could give.
  if (index < -1 || index > kFiveStars) {
    engine::Log::ErrorF("SetStar: there is no star {} (the stars are 0 to {})", index, kFiveStars);
    return;
  }
  _currentRateIndex = index;
  // Lights the stars up to and including index: 2 lights the first three. The cast to int matters
  // for -1, which as an unsigned value would compare as huge and light them all; as an int it
  // leaves the row white.
  for (size_t i = 0; i < starGroup.size(); ++i)
    if (engine::Image* star = starGroup[i].Get()) star->sprite = static_cast<int>(i) <= index ? starYell : starWhite;
}

void SettingPanel::OnRateUsClick() {
  // With no star chosen nothing is recorded or logged, yet the thanks below are still shown.
  if (_currentRateIndex != -1) {
    UserData::SetHasRate(true);
    // The index counts from 0 and the log takes stars from 1, so index 4 is logged as 5.
    GameAnalytics::LogRateUsShow(_currentRateIndex + 1);
    // Only the full five stars lead to the store page; lower ratings stay inside the game.
    if (_currentRateIndex == kFiveStars) {
      engine::Log::Info(engine::Application::productName());
      engine::Application::OpenURL(std::string(kStorePrefix) + engine::Application::identifier());
      GameAnalytics::LogRateUs5Stars();
    }
  }
  ShowRateSuccess(true);
}

void SettingPanel::CloseOnClick() {
  // The interstitial may end after the panel is destroyed, so the callback holds a Ref and looks
  // the panel up again instead of capturing this.
  engine::Ref<SettingPanel> self(this);
  AfterInterstitial(InterstitialPositionType::Close_Setting, [self] {
    if (SettingPanel* panel = self.Get()) panel->CloseSelf();
  });
}

void SettingPanel::CloseRateOnClick() {
  engine::Ref<SettingPanel> self(this);
  AfterInterstitial(InterstitialPositionType::Close_Rate, [self] {
    SettingPanel* panel = self.Get();
    if (!panel) return;
    // The member is emptied before the call, so the callback runs at most once, and one that calls
    // SuggestRateUs again does not have its new callback wiped.
    if (auto close = std::exchange(panel->_closeSuggestRate, nullptr)) close();
    // The continuation may have destroyed the panel with its scene.
    if ((panel = self.Get())) panel->CloseSelf();
  });
}

void SettingPanel::TermsOnClick() { OpenPage(kTermsUrlKey); }

void SettingPanel::PrivacyOnClick() { OpenPage(kPrivacyUrlKey); }

void SettingPanel::OpenPage(std::string_view key) {
  const std::string url = engine::Settings::Get(key, "");
  if (url.empty()) {
    engine::Log::WarningF("No page to open: the setting \"{}\" ({}) is not set", key,
                          engine::Settings::EnvironmentName(key));
    return;
  }
  // Only web pages: an address from a settings file or the environment must not start anything else.
  if (!engine::DesktopUrlOpener::IsBrowserAddress(url)) {
    // Logs where the setting came from rather than its value.
    engine::Log::WarningF("No page to open: {} is not an http or https address", engine::Settings::SourceOf(key));
    return;
  }
  engine::Application::OpenURL(url);
}

// Deactivates without destroying, so the wiring from Start stays and the panel can be enabled
// again.
void SettingPanel::CloseSelf() { gameObject()->SetActive(false); }
