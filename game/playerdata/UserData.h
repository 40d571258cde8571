#pragma once

// The level number and the settings flags, straight from the key-value store (no state here).
class UserData {
 public:
  UserData() = delete;

  // "KEY_LEVEL_NUMBER", counting from 1.
  static int CurrentLevel();
  static void SetCurrentLevel(int value);
  // "user_sound_setting", default true.
  static bool SoundSetting();
  static void SetSoundSetting(bool value);
  // "user_vibration_setting", default true.
  static bool VibrationSetting();
  static void SetVibrationSetting(bool value);
  // "user_rate_us", default false.
  static bool HasRate();
  static void SetHasRate(bool value);
};
