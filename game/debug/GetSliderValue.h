#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class InputField;
class Slider;
}  // namespace engine

// Shows a slider's value in the text field beside it: sits on the field's object, and the slider's
// value event calls _SetValueToFeild with the slider.
class GetSliderValue : public engine::Behaviour {
 public:
  engine::InputField* inputField() const { return _inputField.Get(); }

  void Awake() override;
  // The field shows the value in the default number format (the shortest text that reads back as it).
  void _setValueToFeild(engine::Slider* slider);

 private:
  engine::Ref<engine::InputField> _inputField;
};
