/*
 * Keeps an on/off state and the enabled flag of its graphic in step. A click goes through SetIsOn,
 * which stores and shows the new state before it runs onValueChanged, so handlers already find it
 * in place.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/detail/UIFields.h"

namespace engine {

struct ToggleFields {
  // Writes the state alone; the graphic catches up in OnEnable.
  static void SetAuthored(Toggle& t, const bool& on) { t._isOn = on; }
};

namespace {

Registrar reg([] {
  RegisterComponent<Toggle>("Toggle")
      .Field("interactable", &Toggle::interactable)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged);
  // The authored state is the starting state: nothing is told of it.
  ui_detail::AddField<Toggle, bool>("isOn", &ToggleFields::SetAuthored);
  RegisterUIAction("Toggle.SetIsOn", &Toggle::SetIsOn);
});

}  // namespace

void Toggle::SetIsOn(bool on) {
  // A handler that sets the same state again stops here.
  if (_isOn == on) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  _isOn = on;
  UpdateGraphic();
}

void Toggle::OnEnable() { UpdateGraphic(); }

void Toggle::OnPointerClick(const PointerEventData&) { SetIsOn(!_isOn); }

void Toggle::UpdateGraphic() {
  if (Image* g = graphic.Get()) g->SetEnabled(_isOn);
}

}  // namespace engine
