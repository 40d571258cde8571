#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class InputFieldContentType : int32_t { Standard, IntegerNumber, DecimalNumber };

// A one-line text field. A click focuses it; while focused it takes the text typed on the keyboard
// (Input::inputString), Backspace removes the last character, Return ends the edit and Escape ends it with
// the text it had when it was focused. A press anywhere else (UI or not) also ends the edit. Every end of
// an edit runs onEndEdit with the text; being disabled or deactivated drops the focus without it.
class InputField : public Selectable {
 public:
  InputFieldContentType contentType = InputFieldContentType::Standard;
  // Most characters (code points) kept; 0 for no limit.
  int characterLimit = 0;
  // Shows the text.
  Ref<Text> textComponent;
  // Shown (enabled) while the text is empty.
  Ref<Text> placeholder;
  UIEvent<std::string> onValueChanged;
  UIEvent<std::string> onEndEdit;

  const std::string& text() const { return _text; }
  // Cut to characterLimit; onValueChanged runs when the text changes.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  bool isFocused() const { return _focused; }
  void ActivateInputField();
  // Ends the edit (with onEndEdit) when focused.
  void DeactivateInputField();

  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(const PointerEventData&) override;

  // One frame of keyboard input while focused; the UI event system calls it.
  void ProcessKeyboard();

 private:
  friend struct InputFieldFields;
  friend class UIEventSystem;
  void Assign(std::string text, bool notify);
  void UpdateVisuals();
  // The part of `typed` this field accepts after its current text.
  std::string Filter(const std::string& typed) const;
  void EndEdit(bool notify);

  std::string _text;
  std::string _textAtFocus;
  bool _focused = false;
};

}  // namespace engine
