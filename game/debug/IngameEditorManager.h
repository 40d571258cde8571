#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/SceneSingleton.h"

class BulletManager;

namespace engine {
class InputField;
class Slider;
}  // namespace engine

// The tuning panel's back end: its sliders and text fields change the camera's pitch, the speed of the
// bullets in flight and the gun rig's sideways position while the game runs. Each value has a slider
// handler (the slider's current value) and a text-field handler (the field's text read as a number; text
// that is not one applies 0). The handlers are UI actions, bound to the panel's controls in the scene.
class IngameEditorManager : public SceneSingleton<IngameEditorManager> {
 public:
  // --- Authored -------------------------------------------------------------------------------
  engine::Ref<BulletManager> bulletManager;            // its object's live bullets are retuned
  engine::Ref<engine::Transform> gunManagerTransform;  // the gun rig moved sideways
  engine::Ref<engine::GameObject> panel;               // the controls, shown and hidden by TogglePanel

  // The main camera's local rotation becomes `value` degrees about X, none about Y and Z.
  void SetCameraRotationX(float value);
  // Every active bullet under the bullet manager's object gets this kick strength; bullets switched off
  // in the pool keep theirs.
  void SetBulletSpeed(float value);
  // The rig's local X becomes value / 1000 (the slider works in millimetres); Y and Z stay.
  void SetGunManagerPositionX(float value);

  void _rotateCameraXSlider(engine::Slider* slider);
  void _rotateCameraXInputField(engine::InputField* inputField);
  void _changeBulletSpeedSlider(engine::Slider* slider);
  void _changeBulletSpeedInputFeild(engine::InputField* inputField);
  void _changeGunManagerPositionXSlider(engine::Slider* slider);
  void _changeGunManagerPositionXInputFeild(engine::InputField* inputField);

  // Shows the controls when hidden and hides them when shown (the debug button and the key).
  void TogglePanel();

  // The number in `text`, as a text field's handler reads it (surrounding spaces allowed); nothing when
  // the text is not a finite number.
  static std::optional<float> ParseNumber(std::string_view text);

  void Update() override;
};
