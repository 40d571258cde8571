#pragma once
#include <cstdint>
#include <string>

// The user-interface cue interface. The game's UI cues are silent by design: the weapon screens
// call it, and every operation does nothing. Real sounds go through AudioManager.
class Sound {
 public:
  enum class Se : int32_t {
    BalloonBurst_1 = 0,
    BalloonBurst_2 = 1,
    CarGoal = 2,
    UISelect = 3,
    HandGunFire = 4,
    MachineGunFire = 5,
    ShotGunFire = 6,
    LauncherFire = 7,
    Explosion = 8,
    LevelComplete = 9,
    BoxBreak = 10,
  };

  Sound() = delete;

  static void Play(Se self);
  static void PlayLoop(Se self);
  static void Stop(Se self);
  // No cue has a file, so both are empty.
  static std::string FilePath(Se self);
  static std::string FileName(Se self);
};
