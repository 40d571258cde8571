#include "game/debug/GetSliderValue.h"

#include <fmt/format.h>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIAction.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<GetSliderValue>("GetSliderValue");
  engine::RegisterUIAction("GetSliderValue._SetValueToFeild", &GetSliderValue::_setValueToFeild);
});
}  // namespace

void GetSliderValue::Awake() { _inputField = gameObject()->GetComponent<engine::InputField>(); }

void GetSliderValue::_setValueToFeild(engine::Slider* slider) {
  // A panel built hidden creates its components when first shown; its sliders may move before that.
  if (!_inputField) _inputField = gameObject()->GetComponent<engine::InputField>();
  engine::InputField* field = _inputField.Get();
  if (!field || !slider) return;
  // The field's own end-of-edit handler is not run: the slider's handler has applied the value already.
  field->SetText(fmt::format("{}", slider->value()));
}
