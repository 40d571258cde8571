/*
 * Holds names meant for AudioManager::Play(), which compares a name exactly with its rows and
 * silently plays nothing when none matches.
 */
#pragma once
#include <string_view>

// The gun sounds' names in the sound table.
class AudioString {
 public:
  AudioString() = delete;

  static constexpr std::string_view GUN_FIRE = "GunFire";
  static constexpr std::string_view GRENADE_LAUNCHER = "GrenadeLauncher";
  static constexpr std::string_view GUN_MACHINE_SHOT = "GunMachineShot";
  static constexpr std::string_view GUN_SHOT = "GunShotGunShot";
  static constexpr std::string_view GUN_LIGHT = "GunLight";
};
