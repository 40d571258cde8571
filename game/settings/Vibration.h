#pragma once
#include <cstdint>
#include <functional>

// Short device vibrations: 50 ms per shot, 200 ms when a level is lost. They happen only while
// the player's vibration setting is on.
class Vibration {
 public:
  Vibration() = delete;

  // The device's vibrator, installed by the platform layer. A device without one (a desktop)
  // leaves it empty, and vibrating does nothing there.
  using Vibrator = std::function<void(int64_t milliseconds)>;
  static void SetVibrator(Vibrator vibrator);

  static void Vibrate(int64_t milliseconds);
};
