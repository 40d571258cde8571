#pragma once
#include <vector>
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventDispatcher.h"

// The HUD's own buttons and its one-line toast, on the HUD canvas. The shop and settings buttons
// are bound to OpenShop and OpenSetting in the HUD's content; both offer an interstitial first.
class UIMain : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> TestReplayBtn;          // a test button, hidden when the HUD first starts
  engine::Ref<engine::Button> EditorBtn;              // not used by the HUD
  engine::Ref<engine::GameObject> weaponMenuProcess;  // not used by the HUD
  // The settings overlay. It lives outside the HUD's template, so when content leaves this empty the
  // HUD takes the scene's one SettingPanel.
  engine::Ref<engine::GameObject> settingPanel;
  engine::Ref<engine::Text> infoText;  // the toast line, hidden except while a toast shows
  // Controls at the bottom edge that move up by the height of a visible bottom banner, so that no ad
  // covers them.
  std::vector<engine::Ref<engine::RectTransform>> bannerClearControls;

  static constexpr float kToastSeconds = 1.0f;

  // Shows the banner once as the main scene starts.
  void Start() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

  // The shop opens at once; the interstitial offered at Open_Shop has nothing to continue with.
  void OpenShop();
  // The panel switches only when the interstitial at Open_Setting has closed (or was not shown).
  void OpenSetting(bool open);
  // ShowToast handler: a text payload.
  void ShowToast(const EventParam& param);

 private:
  engine::Coroutine HideToast();
  engine::GameObject* SettingPanelObject();
  void ShowInfo(bool show);

  std::vector<float> _authoredY;  // the controls' own heights above the bottom banner
  float _bannerHeight = 0;
};
