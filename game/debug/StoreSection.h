#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/KeyValueStore.h"

// The developer overlay's "store" tab: every key of the key-value store with its kind and value, and an
// editor for one value at a time. A change is written only once the developer confirms it in a modal
// question that shows the old and the new value; a value that does not parse as the key's kind is
// refused with the reason, and nothing is written.
class StoreSection {
 public:
  // A typed value is at most this long (the store takes any length; the overlay's field does not).
  static constexpr size_t kMaxText = 1024;

  void Draw();

  // The text of a stored value as the overlay shows and edits it; nothing when the key is absent.
  static std::optional<std::string> ValueText(const engine::KeyValueStore& store, std::string_view key);
  // Parses `text` as `kind`: whole numbers for Int (the store's range), decimal numbers for Float.
  // Nothing, with the reason in `error`, when it does not parse.
  static bool Parses(engine::ValueKind kind, std::string_view text, std::string& error);
  // Writes the parsed value; false (nothing written) when it does not parse.
  static bool Write(engine::KeyValueStore& store, std::string_view key, engine::ValueKind kind, std::string_view text);

 private:
  void DrawTable(engine::KeyValueStore& store);
  void DrawEditor(engine::KeyValueStore& store);
  void DrawConfirm(engine::KeyValueStore& store);

  char _filter[128] = {};
  // The value being edited.
  std::string _key;
  engine::ValueKind _kind = engine::ValueKind::String;
  std::string _old;
  char _text[kMaxText + 1] = {};
  std::string _error;
  bool _askOpen = false;  // the confirmation is to open this frame
  std::string _done;      // what the last confirmed or kept change did, for the developer
};
