#pragma once
#include <cstdint>

namespace engine {

// The device's vibrator. A phone vibrates; a desktop rumbles a haptic device once the window layer
// found one (engine/window/Haptics), and otherwise logs the vibration. Main thread only.
class Vibrator {
 public:
  Vibrator() = delete;

  // Vibrates for `milliseconds` without waiting for it; a new vibration replaces one that runs.
  // Durations of zero or less do nothing. Without a rumble, or when it fails, vibrations are logged
  // as "Vibrate {ms} ms".
  static void Vibrate(int64_t milliseconds);

  // Plays one vibration on a haptic device and answers whether it did. The window layer installs one
  // when it opens a haptic device and removes it (nullptr) before letting the device go.
  using Rumble = bool (*)(int64_t milliseconds);
  static void SetRumble(Rumble rumble);
  static bool hasHaptics();

  // Longest single vibration, as a phone's vibrator service would cap a runaway request.
  static constexpr int64_t kMaximumMilliseconds = 10000;
};

}  // namespace engine
