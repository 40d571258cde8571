#include "game/settings/SettingPanel.h"

#include <utility>

#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/ads/AdsController.h"
#include "game/core/EventDispatcher.h"
#include "game/playerdata/UserData.h"
#include "game/services/GameAnalytics.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<SettingPanel>("SettingPanel")
      .Field("settingPanel", &SettingPanel::settingPanel)
      .Field("rateSuccess", &SettingPanel::rateSuccess)
      .Field("starGroupTransform", &SettingPanel::starGroupTransform)
      .Field("smileRate", &SettingPanel::smileRate)
      .Field("thanksText", &SettingPanel::thanksText)
      .Field("showTitleText", &SettingPanel::showTitleText)
      .Field("closeButton", &SettingPanel::closeButton)
      .Field("closeRateButton", &SettingPanel::closeRateButton)
      .Field("rateUsButton", &SettingPanel::rateUsButton)
      .Field("ratePanelButton", &SettingPanel::ratePanelButton)
      .Field("starGroup", &SettingPanel::starGroup)
      .Field("starYell", &SettingPanel::starYell)
      .Field("starWhite", &SettingPanel::starWhite);
});

constexpr int kFiveStars = 4;

void Show(const engine::Ref<engine::GameObject>& object, bool show) {
  if (engine::GameObject* go = object.Get()) go->SetActive(show);
}

void Show(const engine::Ref<engine::Button>& button, bool show) {
  if (engine::Button* b = button.Get()) b->gameObject()->SetActive(show);
}

// An interstitial, or the closing at once when the scene has no ads controller.
void AfterInterstitial(InterstitialPositionType position, std::function<void()> closed) {
  if (AdsController* ads = AdsController::Instances.Get()) {
    ads->ShowInterstitial(std::move(closed), position);
    return;
  }
  engine::Log::Warning("No ads controller: the panel closes without an interstitial");
  closed();
}

}  // namespace

void SettingPanel::Start() {
  const auto wire = [this](const engine::Ref<engine::Button>& button, void (SettingPanel::*handler)()) {
    engine::Button* b = button.Get();
    if (!b) return;
    _wired.push_back({button, b->onClick.AddListener(this, [this, handler] { (this->*handler)(); })});
  };
  wire(closeButton, &SettingPanel::CloseOnClick);
  wire(closeRateButton, &SettingPanel::CloseRateOnClick);
  wire(rateUsButton, &SettingPanel::OnRateUsClick);
  wire(ratePanelButton, &SettingPanel::OpenRatePanel);
}

void SettingPanel::OnDestroy() {
  for (Wired& w : _wired)
    if (engine::Button* b = w.button.Get()) b->onClick.RemoveListener(w.handle);
  _wired.clear();
}

void SettingPanel::OnEnable() {
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  UpdateUI();
}

void SettingPanel::OnDisable() {
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  ShowRateSuccess(false);
}

void SettingPanel::UpdateUI() {
  SetStar(kFiveStars);
  Show(settingPanel, true);
  Show(rateSuccess, false);
}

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

void SettingPanel::ShowRateSuccess(bool showRate) {
  Show(starGroupTransform, !showRate);
  Show(showTitleText, !showRate);
  Show(rateUsButton, !showRate);
  Show(smileRate, showRate);
  Show(thanksText, showRate);
}

void SettingPanel::SetStar(int index) {
  _currentRateIndex = index;
  for (size_t i = 0; i < starGroup.size(); ++i)
    if (engine::Image* star = starGroup[i].Get()) star->sprite = static_cast<int>(i) <= index ? starYell : starWhite;
}

void SettingPanel::OnRateUsClick() {
  if (_currentRateIndex != -1) {
    UserData::SetHasRate(true);
    GameAnalytics::LogRateUsShow(_currentRateIndex + 1);
    if (_currentRateIndex == kFiveStars) {
      engine::Log::Info(engine::Application::productName());
      engine::Application::OpenURL("market://details?id=" + engine::Application::identifier());
      GameAnalytics::LogRateUs5Stars();
    }
  }
  ShowRateSuccess(true);
}

void SettingPanel::CloseOnClick() {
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
    if (auto close = std::exchange(panel->_closeSuggestRate, nullptr)) close();
    // The continuation may have destroyed the panel with its scene.
    if ((panel = self.Get())) panel->CloseSelf();
  });
}

void SettingPanel::CloseSelf() { gameObject()->SetActive(false); }
