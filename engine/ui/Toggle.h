#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// An on/off switch: a click flips it. onValueChanged gets the new state, only when the state changes.
class Toggle : public Selectable {
 public:
  // Shown (enabled) while the toggle is on: the check mark.
  Ref<Image> graphic;
  UIEvent<bool> onValueChanged;

  bool isOn() const { return _isOn; }
  void SetIsOn(bool on);
  // Sets the state and its graphic without running onValueChanged: a screen showing stored settings.
  void SetIsOnWithoutNotify(bool on);

  void OnEnable() override;
  void OnPointerClick(const PointerEventData&) override;

 private:
  friend struct ToggleFields;
  void UpdateGraphic();
  bool _isOn = true;
};

}  // namespace engine
