#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

// The settings overlay with its rating page. Switching its object on pauses the game and switching
// it off resumes it; it closes only through an interstitial's callback, which the ads controller
// runs also when no ad can be shown. The game controller opens it on the rating page once per run
// (SuggestRateUs) and goes on when that page is closed.
class SettingPanel : public engine::Behaviour {
 public:
  // Settings naming the maker's pages (see docs/settings.sample.json).
  static constexpr std::string_view kPrivacyUrlKey = "privacy_policy_url";
  static constexpr std::string_view kTermsUrlKey = "terms_of_use_url";
  static constexpr std::string_view kStorePrefix = "market://details?id=";

  engine::Ref<engine::Button> privacyButton;
  engine::Ref<engine::Button> termsButton;
  engine::Ref<engine::Button> closeButton;             // closes the panel from the settings page
  engine::Ref<engine::Button> closeRateButton;         // closes it from the rating page
  engine::Ref<engine::Button> rateUsButton;            // sends the rating
  engine::Ref<engine::Button> ratePanelButton;         // opens the rating page
  engine::Ref<engine::GameObject> settingPanel;        // the settings page
  engine::Ref<engine::GameObject> rateSuccess;         // the rating page
  engine::Ref<engine::GameObject> starGroupTransform;  // the row of stars
  engine::Ref<engine::GameObject> smileRate;
  engine::Ref<engine::GameObject> thanksText;
  engine::Ref<engine::GameObject> showTitleText;
  engine::Ref<engine::Toggle> vibrationToggle;
  engine::Ref<engine::Toggle> soundToggle;
  std::vector<engine::Ref<engine::Image>> starGroup;  // left to right
  engine::Ref<engine::Image> vibraToggleBg;
  engine::Ref<engine::Image> soundToggleBg;
  // Sprites (resource paths) of each switch state and of a lit and an unlit star.
  std::string toggleVibraOn;
  std::string toggleVibraOff;
  std::string toggleSoundOn;
  std::string toggleSoundOff;
  std::string starYell;
  std::string starWhite;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Opens the rating page; `closeSuggest` runs when that page is closed.
  void SuggestRateUs(std::function<void()> closeSuggest);
  void OpenRatePanel();
  void ShowRateSuccess(bool showRate);
  // Bound to the stars' buttons in content, each with its index 0..4.
  void SetStar(int index);
  void UpdateUI();
  void UpdateUISound(bool isOn);
  void UpdateUIVibra(bool isOn);

  // The switches: the setting is stored the moment it changes.
  void SoundClick(bool isOn);
  void VibraClick(bool isOn);

  void OnRateUsClick();
  void CloseOnClick();
  void CloseRateOnClick();
  void TermsOnClick();
  void PrivacyOnClick();

  int currentRateIndex() const { return _currentRateIndex; }

 private:
  void CloseSelf();
  void OpenPage(std::string_view key);

  // Undoes one listener added in Start.
  std::vector<std::function<void()>> _unwire;
  int _currentRateIndex = -1;
  std::function<void()> _closeSuggestRate;
};
