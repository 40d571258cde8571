/*
 * Lists the stored keys and edits one value through a small state machine spread over frames. Edit
 * in the table copies the key, kind and text into members, and a non-empty _key makes the editor
 * appear on the next draw. Save only checks the text and raises _askOpen; the modal question then
 * opens at the end of the same draw, and its Change button is the one place in the drawing code
 * that calls Write. ValueText, Parses and Write are static and touch no member, so they work
 * without the tab being drawn.
 */
#include "game/debug/StoreSection.h"

#include <fmt/format.h>
#include <imgui.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/overlay/DebugOverlay.h"

namespace {

// Also the popup's ID: OpenPopup and BeginPopupModal find each other by this exact string.
constexpr const char* kConfirmTitle = "Change a stored value?";
// Longer values are cut in the table; the editor shows them whole.
constexpr size_t kShownText = 96;

const char* KindName(engine::ValueKind kind) {
  switch (kind) {
    case engine::ValueKind::Int: return "int";
    case engine::ValueKind::Float: return "float";
    case engine::ValueKind::String: return "string";
  }
  return "?";
}

}  // namespace

std::optional<std::string> StoreSection::ValueText(const engine::KeyValueStore& store, std::string_view key) {
  // The kind is asked first because each kind has its own getter; an absent key has none and ends
  // here.
  const auto kind = store.KindOf(key);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case engine::ValueKind::Int: return fmt::format("{}", store.GetInt(key));
    // The shortest text that reads back as the same float.
    case engine::ValueKind::Float: return fmt::format("{}", store.GetFloat(key));
    case engine::ValueKind::String: return store.GetString(key);
  }
  return std::nullopt;
}

bool StoreSection::Parses(engine::ValueKind kind, std::string_view text, std::string& error) {
  // The limit holds for strings too, which are otherwise accepted as they are: 1024 characters
  // pass, 1025 do not. On success `error` is left untouched, so the caller has to clear an old
  // one.
  if (text.size() > kMaxText) {
    error = fmt::format("longer than {} characters", kMaxText);
    return false;
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  switch (kind) {
    case engine::ValueKind::String: return true;
    case engine::ValueKind::Int: {
      int value = 0;
      const auto [at, ec] = std::from_chars(begin, end, value);
      // Tested before the general failure so that 2147483648, a proper number one above INT_MAX,
      // is refused for its range and not called "not a whole number".
      if (ec == std::errc::result_out_of_range) {
        error = fmt::format("not an int: out of the range {} to {}", INT_MIN, INT_MAX);
        return false;
      }
      // from_chars stops at the first character it can't use, so "12a" yields 12 with `at` short
      // of the end and is refused. A leading space or plus sign fails as well.
      if (ec != std::errc() || at != end || text.empty()) {
        error = "not a whole number";
        return false;
      }
      return true;
    }
    case engine::ValueKind::Float: {
      float value = 0;
      const auto [at, ec] = std::from_chars(begin, end, value);
      // from_chars also reads "inf" and "nan", which only isfinite turns away. "1e3" passes as
      // 1000, while "1e39" is beyond a float and fails through `ec`.
      if (ec != std::errc() || at != end || text.empty() || !std::isfinite(value)) {
        error = "not a finite decimal number";
        return false;
      }
      return true;
    }
  }
  error = "unknown kind";
  return false;
}

bool StoreSection::Write(engine::KeyValueStore& store, std::string_view key, engine::ValueKind kind,
                         std::string_view text) {
  std::string error;
  if (!Parses(kind, text, error)) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  switch (kind) {
    case engine::ValueKind::Int: {
      int value = 0;
      // The result code can be ignored: Parses has just accepted the same text with the same call.
      std::from_chars(begin, end, value);
      store.SetInt(key, value);
      return true;
    }
    case engine::ValueKind::Float: {
      float value = 0;
      std::from_chars(begin, end, value);
      store.SetFloat(key, value);
      return true;
    }
    case engine::ValueKind::String: store.SetString(key, text); return true;
  }
  return false;
}

void StoreSection::Draw() {
  engine::KeyValueStore& store = engine::KeyValueStore::Instance();
  ImGui::Text("%s", store.isPersistent() ? store.filePath().c_str() : "in memory only (no file)");
  if (store.isPersistent() && !store.isSaving())
    ImGui::TextColored(ImVec4(1, 0.6f, 0.3f, 1), "%zu changes wait to be saved", store.unsavedCount());
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##filter", "filter keys", _filter, sizeof _filter);
  engine::DebugOverlay::NoteItem("store.filter");
  // The editor comes before the message, so a "no longer stored" note shows in the same frame.
  // What DrawConfirm reports appears one frame later, since it is drawn last.
  if (!_key.empty()) DrawEditor(store);
  if (!_done.empty()) ImGui::TextWrapped("%s", _done.c_str());
  DrawTable(store);
  DrawConfirm(store);
}

void StoreSection::DrawTable(engine::KeyValueStore& store) {
  const std::vector<std::string> keys = store.Keys();
  ImGui::Text("%zu keys", keys.size());
  if (!ImGui::BeginTable(
          "store", 4,
          ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchProp,
          ImVec2(0, 0)))
    return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthStretch, 3);
  ImGui::TableSetupColumn("Kind", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch, 2);
  ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableHeadersRow();
  std::string label;
  for (const std::string& key : keys) {
    if (_filter[0] && key.find(_filter) == std::string::npos) continue;
    const auto kind = store.KindOf(key);
    const auto text = ValueText(store, key);
    // Both are dereferenced below, so a key lacking either gets no row. Skipping before PushID
    // also keeps the push and pop paired.
    if (!kind || !text) continue;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(key.c_str(), key.c_str() + key.size());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(KindName(*kind));
    ImGui::TableNextColumn();
    if (text->size() > kShownText)
      ImGui::Text("%.*s...", static_cast<int>(kShownText), text->c_str());
    else
      ImGui::TextUnformatted(text->c_str(), text->c_str() + text->size());
    ImGui::TableNextColumn();
    // Each row's button has the same label, "Edit"; without the key on the ID stack they would all
    // share one ID and clash.
    ImGui::PushID(key.c_str(), key.c_str() + key.size());
    if (ImGui::SmallButton("Edit")) {
      _key = key;
      _kind = *kind;
      _old = *text;
      std::snprintf(_text, sizeof _text, "%s", text->substr(0, kMaxText).c_str());
      _error.clear();
      _done.clear();
    }
    label.assign("store.edit:").append(key);
    engine::DebugOverlay::NoteItem(label);
    ImGui::PopID();
  }
  ImGui::EndTable();
}

void StoreSection::DrawEditor(engine::KeyValueStore& store) {
  // The key can go between two frames while its editor is open; the editor then closes instead of
  // offering to change a value that is not there.
  if (!store.HasKey(_key)) {
    _done = fmt::format("\"{}\" is no longer stored", _key);
    _key.clear();
    return;
  }
  ImGui::Text("Edit \"%s\" (%s):", _key.c_str(), KindName(_kind));
  ImGui::SetNextItemWidth(-1);
  ImGui::InputText("##value", _text, sizeof _text);
  engine::DebugOverlay::NoteItem("store.value");
  if (ImGui::Button("Save...")) {
    // A refusal fills _error, which is drawn below in this same frame, and leaves _askOpen down,
    // so no question appears.
    if (Parses(_kind, _text, _error)) {
      _error.clear();
      _askOpen = true;
    }
  }
  engine::DebugOverlay::NoteItem("store.save");
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) _key.clear();
  engine::DebugOverlay::NoteItem("store.cancel");
  if (!_error.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "Not saved: %s", _error.c_str());
}

void StoreSection::DrawConfirm(engine::KeyValueStore& store) {
  // A popup must be opened and begun at the same level of the ID stack, so Save leaves a flag and
  // both calls are made here. The flag is lowered at once, or the popup would be reopened each
  // frame.
  if (_askOpen) {
    ImGui::OpenPopup(kConfirmTitle);
    _askOpen = false;
  }
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal(kConfirmTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::Text("Key \"%s\" (%s)", _key.c_str(), KindName(_kind));
  ImGui::Text("from: %.*s", static_cast<int>(std::min(_old.size(), kShownText)), _old.c_str());
  ImGui::Text("to:   %.*s", static_cast<int>(std::min(std::strlen(_text), kShownText)), _text);
  ImGui::TextUnformatted("Written at once; the game sees it where it next reads the key.");
  if (ImGui::Button("Change")) {
    // The message is built before _key is cleared because it quotes the key. Clearing it closes
    // the editor.
    _done = Write(store, _key, _kind, _text) ? fmt::format("\"{}\" set to {}", _key, _text)
                                             : fmt::format("\"{}\" not changed", _key);
    _key.clear();
    ImGui::CloseCurrentPopup();
  }
  engine::DebugOverlay::NoteItem("store.confirm");
  ImGui::SameLine();
  // Unlike Change, this leaves _key and the typed text alone, so the editor stays open for another
  // try.
  if (ImGui::Button("Keep the old value")) {
    _done = fmt::format("\"{}\" kept as it was", _key);
    ImGui::CloseCurrentPopup();
  }
  engine::DebugOverlay::NoteItem("store.keep");
  ImGui::EndPopup();
}
