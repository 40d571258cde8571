#pragma once
#include <string_view>

// Keys of the player's progress in the key-value store. They are part of every install's saved
// data: never rename one.
struct PrefsKeys {
  static constexpr std::string_view KEY_LEVEL_NUMBER = "KEY_LEVEL_NUMBER";
  static constexpr std::string_view KEY_SAVED_GUN = "KEY_SAVED_GUN";
  static constexpr std::string_view KEY_GUN_BEFORE_ADS = "KEY_GUN_BEFORE_ADS";
  static constexpr std::string_view KEY_SAVED_REWARD_GUNS = "KEY_SAVED_REWARD_GUNS";
  static constexpr std::string_view CURRENT_GUN_USE_ID = "current_gun_use_id";
  static constexpr std::string_view TEMP_GUN_USE_ID = "temp_gun_use_id";
  // Appended to a gun's name: that gun's rewarded-ad unlock record.
  static constexpr std::string_view GUN_ADS_SUFFIX = "_ADS";
  static constexpr std::string_view USER_FIRST_OPEN_SHOP = "user_first_open_shop";
  static constexpr std::string_view USER_SOUND_SETTING = "user_sound_setting";
  static constexpr std::string_view USER_VIBRATION_SETTING = "user_vibration_setting";
  static constexpr std::string_view USER_RATE_US = "user_rate_us";
};
