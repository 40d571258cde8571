#include "game/gameflow/UIMain.h"

#include <string>
#include <utility>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/ui/UIAction.h"
#include "game/ads/AdsController.h"
#include "game/core/ExtensionClass.h"
#include "game/gameflow/Manager.h"
#include "game/settings/SettingPanel.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterComponent<UIMain>("UIMain")
      .Required("TestReplayBtn", &UIMain::TestReplayBtn)
      .Field("EditorBtn", &UIMain::EditorBtn)
      .Field("weaponMenuProcess", &UIMain::weaponMenuProcess)
      .Field("settingPanel", &UIMain::settingPanel)
      .Required("infoText", &UIMain::infoText)
      .Field("bannerClearControls", &UIMain::bannerClearControls);
  engine::RegisterUIAction("UIMain.OpenShop", &UIMain::OpenShop);
  engine::RegisterUIAction("UIMain.OpenSetting", &UIMain::OpenSetting);
});

// The interstitial, or the continuation at once when the scene has no ads controller.
void AfterInterstitial(InterstitialPositionType position, std::function<void()> closed) {
  if (AdsController* ads = AdsController::Instances.Get()) {
    ads->ShowInterstitial(std::move(closed), position);
    return;
  }
  engine::Log::Warning("No ads controller: the HUD goes on without an interstitial");
  closed();
}

}  // namespace

void UIMain::Start() {
  TestReplayBtn->gameObject()->SetActive(false);
  for (const auto& control : bannerClearControls) _authoredY.push_back(control ? control->anchoredPosition.y : 0.0f);
  // The one banner request of the game: the networks bring it up once they have started.
  if (AdsController* ads = AdsController::Instances.Get()) ads->ShowBanner(true);
}

void UIMain::LateUpdate() {
  const float height = AdsController::BannerHeightBottom();
  if (height == _bannerHeight) return;
  _bannerHeight = height;
  for (size_t i = 0; i < bannerClearControls.size() && i < _authoredY.size(); ++i)
    if (engine::RectTransform* control = bannerClearControls[i].Get())
      control->anchoredPosition.y = _authoredY[i] + height;
}

void UIMain::OnEnable() { EventDispatcher::Instance()->RegisterListener(EventID::ShowToast, this, &UIMain::ShowToast); }

void UIMain::OnDisable() {
  EventDispatcher::Instance()->RemoveListener(EventID::ShowToast, this, &UIMain::ShowToast);
  // Deactivation stops the hiding routines; a line left on would reappear with the HUD.
  ShowInfo(false);
}

void UIMain::OpenShop() {
  AfterInterstitial(InterstitialPositionType::Open_Shop, [] {});
  if (Manager* manager = Manager::Instance.Get()) manager->OnWeaponMenuButtonClick();
}

void UIMain::OpenSetting(bool open) {
  engine::Ref<UIMain> self(this);
  AfterInterstitial(InterstitialPositionType::Open_Setting, [self, open] {
    UIMain* hud = self.Get();
    if (!hud) return;
    if (engine::GameObject* panel = hud->SettingPanelObject()) panel->SetActive(open);
  });
}

void UIMain::ShowToast(const EventParam& param) {
  // The bus is untyped: a payload that is no text is a sender's mistake, not a reason to throw
  // into whoever posted it.
  const std::string* text = std::any_cast<std::string>(&param);
  if (!text) {
    engine::Log::ErrorF("ShowToast: the payload is not a text ({})", param.type().name());
    return;
  }
  infoText->text = *text;
  ShowInfo(true);
  // Each toast hides the line a second after it began, so an earlier hide may cut a later toast short.
  StartCoroutine(HideToast());
}

engine::Coroutine UIMain::HideToast() {
  co_await ExtensionClass::GetWaitForSecondsRealtime(kToastSeconds);
  ShowInfo(false);
}

void UIMain::ShowInfo(bool show) { infoText->gameObject()->SetActive(show); }

engine::GameObject* UIMain::SettingPanelObject() {
  if (!settingPanel) {
    if (SettingPanel* panel = engine::GameObject::FindObjectOfType<SettingPanel>(true))
      settingPanel = panel->gameObject();
    else
      engine::Log::Error("UIMain: no settings panel in the scene");
  }
  return settingPanel.Get();
}
