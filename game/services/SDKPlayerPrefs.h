#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"

// Typed helpers over the engine's key-value store: booleans as int 1/0, date-times as the decimal
// text of their binary form, arrays as "|"-terminated text.
//
// A stored value that a read cannot use (a key of another kind, text that does not decode) is
// logged with its key and left as it is, and the read gives the default (an array an empty one).
class SDKPlayerPrefs {
 public:
  SDKPlayerPrefs() = delete;

  // An absent key first gets the default stored; then true exactly when the stored int is 1.
  static bool GetBoolean(std::string_view Prefs, bool _defaultValue);
  static void SetBoolean(std::string_view Prefs, bool _value);

  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);

  // Absent or empty text gives def.
  static engine::DateTime GetDateTime(std::string_view key, const engine::DateTime& def);
  static void SetDateTime(std::string_view key, const engine::DateTime& val);

  // "True|False|"; reading splits on "|" and drops the last piece. Absent gives an empty array.
  static void SetBoolArray(std::string_view Prefs, const std::vector<bool>& _value);
  static std::vector<bool> GetBoolArray(std::string_view Prefs);
  // "3|4|", likewise. Takes an array or a list alike.
  static void SetIntArray(std::string_view Prefs, std::span<const int> _value);
  static void SetIntArray(std::string_view Prefs, std::initializer_list<int> _value) {
    SetIntArray(Prefs, std::span<const int>(_value.begin(), _value.size()));
  }
  static std::vector<int> GetIntArray(std::string_view Prefs);
};
