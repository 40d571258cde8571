#pragma once
#include <cstdint>

namespace engine {

// The device's vibrator. A phone vibrates; a desktop rumbles the first SDL haptic device with a
// rumble effect (a game pad) once OpenHaptics() found one, and otherwise logs the vibration.
// Main thread only.
class Vibrator {
 public:
  Vibrator() = delete;

  // Vibrates for `milliseconds` without waiting for it; a new vibration replaces one that runs.
  // Durations of zero or less do nothing.
  static void Vibrate(int64_t milliseconds);

  // Window runs: looks for a haptic device through SDL. Answers whether one will rumble; without
  // one vibrations are logged as "Vibrate {ms} ms".
  static bool OpenHaptics();
  // Lets the haptic device go; call before SDL itself shuts down.
  static void CloseHaptics();
  static bool hasHaptics();

  // Longest single vibration, as a phone's vibrator service would cap a runaway request.
  static constexpr int64_t kMaximumMilliseconds = 10000;
};

}  // namespace engine
