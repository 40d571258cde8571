#pragma once

// The level number and the settings flags, straight from the key-value store (no state here).
class UserData {
 public:
  UserData() = delete;

  // The highest level the game plays and stores: four digits fit the level gauge's cells, and no
  // level arithmetic comes near the limits of int.
  static constexpr int kMaxLevel = 9999;

  // "KEY_LEVEL_NUMBER", counting from 1. A stored value outside 1..kMaxLevel (a damaged store) reads
  // as the nearest level in range, with a warning; the store keeps it until the next win.
  static int CurrentLevel();
  // Stores `value`, brought into 1..kMaxLevel.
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
