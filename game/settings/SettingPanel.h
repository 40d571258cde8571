#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

// The settings overlay with its rating page. Switching its object on pauses the game and switching
// it off resumes it; it closes only through an interstitial's callback, which the ads controller
// runs also when no ad can be shown. The game controller opens it on the rating page once per run
// (SuggestRateUs) and goes on when that page is closed.
class SettingPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> settingPanel;        // the settings page
  engine::Ref<engine::GameObject> rateSuccess;         // the rating page
  engine::Ref<engine::GameObject> starGroupTransform;  // the row of stars
  engine::Ref<engine::GameObject> smileRate;
  engine::Ref<engine::GameObject> thanksText;
  engine::Ref<engine::GameObject> showTitleText;
  engine::Ref<engine::Button> closeButton;       // closes the panel from the settings page
  engine::Ref<engine::Button> closeRateButton;   // closes it from the rating page
  engine::Ref<engine::Button> rateUsButton;      // sends the rating
  engine::Ref<engine::Button> ratePanelButton;   // opens the rating page
  std::vector<engine::Ref<engine::Image>> starGroup;  // left to right
  std::string starYell;                               // sprite of a lit star
  std::string starWhite;                              // sprite of an unlit star

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Opens the rating page; `closeSuggest` runs when that page is closed.
  void SuggestRateUs(std::function<void()> closeSuggest);
  void OpenRatePanel();
  void ShowRateSuccess(bool showRate);
  void SetStar(int index);
  void UpdateUI();

  void OnRateUsClick();
  void CloseOnClick();
  void CloseRateOnClick();

  int currentRateIndex() const { return _currentRateIndex; }

 private:
  void CloseSelf();

  struct Wired {
    engine::Ref<engine::Button> button;
    engine::ListenerHandle handle = 0;
  };
  std::vector<Wired> _wired;
  int _currentRateIndex = -1;
  std::function<void()> _closeSuggestRate;
};
