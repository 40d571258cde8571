/*
 * Registers the button with its two content fields and runs onClick when a click reaches it.
 */
#include "engine/ui/Button.h"

#include "engine/content/Registry.h"

namespace engine {
namespace {

Registrar reg([] {
  RegisterComponent<Button>("Button").Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
});

}  // namespace

void Button::OnPointerClick(const PointerEventData&) { onClick.Invoke(); }

}  // namespace engine
