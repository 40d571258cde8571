#pragma once
#include <array>
#include <cstddef>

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

  std::array<float, kHistory> _frameMs{};
  size_t _next = 0;
  size_t _count = 0;
  long long _lastFrame = -1;
};
