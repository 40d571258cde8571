#pragma once
#include <cstdint>

namespace engine {

// What the last frame cost on the machine, for the developer overlay: the main thread's time in the
// whole frame and in its phases, and its heap allocations. Timing reads the steady clock a few
// times a frame, so it runs only while someone asks for it (SetTiming); off, a frame pays one branch.
// Wall-clock figures are for looking at, never for game logic or tests.
struct FrameTimings {
  double frameSeconds = 0;      // Engine::Frame from its start to its end
  double fixedStepSeconds = 0;  // fixed steps: fixed hooks, the physics step and its contact hooks
  double updateSeconds = 0;     // dispatcher, per-frame hooks, routines, tweens, late hooks
  double renderSeconds = 0;     // the render step (drawing, in a window)
  int fixedSteps = 0;
  uint64_t allocations = 0;  // operator new calls on any thread during the frame
  int64_t frame = -1;        // Time::frameCount() of the frame measured, -1 before any
};

class FrameStats {
 public:
  static bool timing() { return _timing; }
  static void SetTiming(bool on) { _timing = on; }
  static const FrameTimings& last() { return _last; }
  static void Reset() {
    _timing = false;
    _last = {};
  }

 private:
  friend class Engine;
  static inline bool _timing = false;
  static inline FrameTimings _last;
};

}  // namespace engine
