/*
 * Finds the control's RectTransform on each call and clears the press on disabling.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

void Selectable::OnDisable() { _pressed = false; }

}  // namespace engine
