/*
 * Edits one line of text from the keyboard while the field has focus. A click leads to
 * ActivateInputField, which remembers the current text and reports the focus to UIEventSystem.
 * ProcessKeyboard then filters typed input and passes the result to Assign, the shared path for
 * edits and SetText that applies the limit, refreshes the visuals and notifies. EndEdit gives the
 * focus up, with or without onEndEdit.
 */
#include "engine/ui/InputField.h"

#include "engine/input/Input.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/detail/UIFields.h"

namespace engine {

struct InputFieldFields {
  // Stores loaded text directly, without the character limit, a visual update or onValueChanged;
  // OnEnable shows it later.
  static void Text(InputField& f, const std::string& v) { f._text = v; }
};

namespace {

Registrar reg([] {
  RegisterEnum<InputFieldContentType>("InputFieldContentType",
                                      {{"Standard", InputFieldContentType::Standard},
                                       {"IntegerNumber", InputFieldContentType::IntegerNumber},
                                       {"DecimalNumber", InputFieldContentType::DecimalNumber}});
  RegisterComponent<InputField>("InputField")
      .Field("interactable", &InputField::interactable)
      .Field("contentType", &InputField::contentType)
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit);
  ui_detail::AddField<InputField, int>(
      "characterLimit", [](InputField& f, const int& v) { f.characterLimit = v; }, &ui_detail::NotNegative);
  ui_detail::AddField<InputField, std::string>("text", &InputFieldFields::Text);
  RegisterUIAction("InputField.SetText", &InputField::SetText);
});

// UTF-8 bytes of the form 10xxxxxx continue a character. Counting the others counts code points,
// so a two-byte letter counts once.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

// The first `count` code points of s.
std::string FirstCodePoints(const std::string& s, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
      // Cuts only where a new code point begins, so a multi-byte character is never split.
      if (seen == count) return s.substr(0, i);
      ++seen;
    }
  }
  return s;
}

void DropLastCodePoint(std::string& s) {
  while (!s.empty()) {
    // Pops continuation bytes until the lead byte is gone too; an empty string stays empty.
    const bool lead = !IsContinuation(static_cast<unsigned char>(s.back()));
    s.pop_back();
    if (lead) return;
  }
}

}  // namespace

void InputField::Assign(std::string text, bool notify) {
  // The limit counts code points, not bytes, and 0 means no limit.
  if (characterLimit > 0 && CodePoints(text) > static_cast<size_t>(characterLimit))
    text = FirstCodePoints(text, static_cast<size_t>(characterLimit));
  // Unchanged text, including input cut back by the limit, refreshes the visuals but doesn't
  // notify.
  if (text == _text) {
    UpdateVisuals();
    return;
  }
  // Text and visuals are updated before the callback, so a listener sees the new state.
  _text = std::move(text);
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(_text);
}

void InputField::SetText(std::string text) { Assign(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

void InputField::UpdateVisuals() {
  if (Text* t = textComponent.Get()) t->text = _text;
  if (Text* p = placeholder.Get()) p->SetEnabled(_text.empty());
}

void InputField::OnEnable() { UpdateVisuals(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling drops the focus without running onEndEdit.
  EndEdit(false);
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::ActivateInputField() {
  // A second click while focused must not overwrite _textAtFocus, or Escape would no longer return
  // to the text from before the edit.
  if (_focused || !isInteractable()) return;
  _focused = true;
  _textAtFocus = _text;
  UIEventSystem::SetFocusedInputField(this);
}

void InputField::DeactivateInputField() { EndEdit(true); }

void InputField::EndEdit(bool notify) {
  if (!_focused) return;
  // Cleared before onEndEdit runs, so a listener that calls DeactivateInputField doesn't end the
  // edit twice.
  _focused = false;
  UIEventSystem::SetFocusedInputField(nullptr, this);
  if (notify) onEndEdit.Invoke(_text);
}

std::string InputField::Filter(const std::string& typed) const {
  std::string out;
  // Tracks the text as it would stand after each kept character, so the rules for minus and point
  // also hold within one batch: "-1.5.2" typed into an empty DecimalNumber field gives "-1.52".
  std::string current = _text;
  for (char ch : typed) {
    const unsigned char c = static_cast<unsigned char>(ch);
    bool keep = false;
    switch (contentType) {
      case InputFieldContentType::Standard:
        keep = c >= 0x20 && c != 0x7F;  // one line: no control characters
        break;
      case InputFieldContentType::IntegerNumber: keep = (c >= '0' && c <= '9') || (c == '-' && current.empty()); break;
      case InputFieldContentType::DecimalNumber:
        keep = (c >= '0' && c <= '9') || (c == '-' && current.empty()) ||
               (c == '.' && current.find('.') == std::string::npos);
        break;
    }
    if (keep) {
      out += ch;
      current += ch;
    }
  }
  return out;
}

void InputField::ProcessKeyboard() {
  if (!_focused) return;
  if (Input::GetKeyDown(KeyCode::Escape)) {
    // Escape discards this frame's typing and restores the text from focus time; onValueChanged
    // runs if that changes the text, then onEndEdit.
    Assign(_textAtFocus, true);
    EndEdit(true);
    return;
  }
  std::string next = _text + Filter(Input::inputString());
  // Applied after the typed characters, so Backspace in the same frame removes the last of them.
  if (Input::GetKeyDown(KeyCode::Backspace)) DropLastCodePoint(next);
  Assign(std::move(next), true);
  // A listener run by Assign may already have ended the edit, so the focus is checked again.
  if (_focused && Input::GetKeyDown(KeyCode::Return)) EndEdit(true);
}

}  // namespace engine
