#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The developer overlay's "frame" tab: what the last frames cost and what the pools hold. It reads the
// engine's counters (frame timing, allocations, draw calls, physics bodies, tweens) and the game's pools
// (bullets, pop effects, rockets); it changes nothing.
class FrameSection {
 public:
  static constexpr size_t kHistory = 120;  // two seconds at 60 frames per second

  void Draw();

  // The frame times graphed, in milliseconds, oldest first once full.
  const std::array<float, kHistory>& frameMilliseconds() const { return _frameMs; }

 private:
  void Record();
  void DrawPools();

  // Per frame of the history, for the averages: seconds in the whole frame and in its fixed steps,
  // updates and render, and the game's allocations (the overlay's own left out).
  struct Sample {
    double frame = 0, fixed = 0, update = 0, render = 0;
    uint64_t allocations = 0;
  };
  std::array<float, kHistory> _frameMs{};
  std::array<Sample, kHistory> _samples{};
  size_t _next = 0;
  size_t _count = 0;
  long long _lastFrame = -1;
};
