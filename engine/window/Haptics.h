#pragma once

namespace engine {

// A desktop's vibrator: the first SDL haptic device with a rumble effect (a game pad), which plays
// Vibrator's vibrations once opened. Main thread only.
class Haptics {
 public:
  Haptics() = delete;

  // Window runs: looks for a haptic device through SDL and installs its rumble in Vibrator. Answers
  // whether one will rumble; without one vibrations are logged.
  static bool Open();
  // Takes the rumble out of Vibrator and lets the device go; call before SDL itself shuts down.
  static void Close();
};

}  // namespace engine
