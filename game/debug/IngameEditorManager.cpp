/*
 * Applies numbers from a live tuning panel to the running scene. The registration block publishes
 * the handlers as UI actions; a control's event calls a slider or text-field handler, which reads
 * a number through SliderValue or FieldValue and passes it to a setter, so a slider and its field
 * share one path. Each setter looks up its target when called and does nothing if it is missing.
 * Apart from that path, Update polls a key that shows or hides the panel.
 */
#include "game/debug/IngameEditorManager.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIAction.h"
#include "game/combat/Bullet.h"
#include "game/combat/BulletManager.h"

namespace {

// Opens and closes the panel from a keyboard, as the debug button does from a touch.
constexpr engine::KeyCode kToggleKey = engine::KeyCode::F2;

engine::Registrar reg([] {
  engine::RegisterComponent<IngameEditorManager>("IngameEditorManager")
      .Field("bulletManager", &IngameEditorManager::bulletManager)
      .Field("gunManagerTransform", &IngameEditorManager::gunManagerTransform)
      .Field("panel", &IngameEditorManager::panel);
  // The scene's controls are bound to the quoted names, which are separate from the C++ ones:
  // renaming a method must leave its string alone, the Feild spelling included.
  engine::RegisterUIAction("IngameEditorManager._RotateCameraXSlider", &IngameEditorManager::_rotateCameraXSlider);
  engine::RegisterUIAction("IngameEditorManager._RotateCameraXInputField",
                           &IngameEditorManager::_rotateCameraXInputField);
  engine::RegisterUIAction("IngameEditorManager._ChangeBulletSpeedSlider",
                           &IngameEditorManager::_changeBulletSpeedSlider);
  engine::RegisterUIAction("IngameEditorManager._ChangeBulletSpeedInputFeild",
                           &IngameEditorManager::_changeBulletSpeedInputFeild);
  engine::RegisterUIAction("IngameEditorManager._ChangeGunManagerPositionXSlider",
                           &IngameEditorManager::_changeGunManagerPositionXSlider);
  engine::RegisterUIAction("IngameEditorManager._ChangeGunManagerPositionXInputFeild",
                           &IngameEditorManager::_changeGunManagerPositionXInputFeild);
  engine::RegisterUIAction("IngameEditorManager.TogglePanel", &IngameEditorManager::TogglePanel);
});

float SliderValue(const engine::Slider* slider) { return slider ? slider->value() : 0.0f; }

// The fallback 0 is applied like a typed one, so an empty speed field sets the live bullets to 0
// instead of leaving them as they were.
float FieldValue(const engine::InputField* field) {
  return field ? IngameEditorManager::ParseNumber(field->text()).value_or(0.0f) : 0.0f;
}

}  // namespace

// After trimming, the rest must be one number from end to end: " +2.5 " gives 2.5, while "+-3" and
// a lone "+" give nothing.
std::optional<float> IngameEditorManager::ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars takes no leading '+', which a person may type.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports success even when it stops early, so the end check is what refuses "12abc".
  // It also accepts "inf" and "nan", which is why finiteness is tested apart from the error code.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

void IngameEditorManager::SetCameraRotationX(float value) {
  if (engine::Camera* camera = engine::Camera::Main())
    camera->transform()->SetLocalRotation(engine::Quaternion::Euler(value, 0, 0));
}

void IngameEditorManager::SetBulletSpeed(float value) {
  const BulletManager* manager = bulletManager.Get();
  if (!manager) return;
  // Only the live ones: a bullet switched off in the pool keeps its speed.
  for (Bullet* bullet : manager->gameObject()->GetComponentsInChildren<Bullet>(false)) bullet->bulletSpeed = value;
}

void IngameEditorManager::SetGunManagerPositionX(float value) {
  engine::Transform* rig = gunManagerTransform.Get();
  if (!rig) return;
  engine::Vector3 p = rig->localPosition();
  // A slider value of 250 puts the rig at local x 0.25.
  p.x = value / 1000.0f;
  rig->SetLocalPosition(p);
}

void IngameEditorManager::_rotateCameraXSlider(engine::Slider* slider) { SetCameraRotationX(SliderValue(slider)); }
void IngameEditorManager::_rotateCameraXInputField(engine::InputField* inputField) {
  SetCameraRotationX(FieldValue(inputField));
}
void IngameEditorManager::_changeBulletSpeedSlider(engine::Slider* slider) { SetBulletSpeed(SliderValue(slider)); }
void IngameEditorManager::_changeBulletSpeedInputFeild(engine::InputField* inputField) {
  SetBulletSpeed(FieldValue(inputField));
}
void IngameEditorManager::_changeGunManagerPositionXSlider(engine::Slider* slider) {
  SetGunManagerPositionX(SliderValue(slider));
}
void IngameEditorManager::_changeGunManagerPositionXInputFeild(engine::InputField* inputField) {
  SetGunManagerPositionX(FieldValue(inputField));
}

void IngameEditorManager::TogglePanel() {
  // Flips the panel's own active flag; with no panel assigned the call does nothing.
  if (engine::GameObject* controls = panel.Get()) controls->SetActive(!controls->activeSelf());
}

void IngameEditorManager::Update() {
  if (engine::Input::GetKeyDown(kToggleKey)) TogglePanel();
}
