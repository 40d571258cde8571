#pragma once
#include <cstdint>

namespace engine {

// Frame timing, read by game code. The frame loop writes it.
class Time {
 public:
  static float deltaTime() { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }
  static float unscaledDeltaTime() { return _unscaledDeltaTime; }
  static float smoothDeltaTime() { return _smoothDeltaTime; }
  static float timeScale() { return _timeScale; }
  static void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
  // Scaled game time since start-up at the start of this frame (inside a fixed step: that step's time).
  static double time() { return _inFixedStep ? _fixedTime : _time; }
  static double unscaledTime() { return _unscaledTime; }
  static double realtimeSinceStartup() { return _realtimeSinceStartup; }
  static int64_t frameCount() { return _frameCount; }
  static float fixedDeltaTime() { return _fixedDeltaTime; }
  static double fixedTime() { return _fixedTime; }
  static bool inFixedTimeStep() { return _inFixedStep; }

  static void Reset();

 private:
  friend class Engine;
  static inline float _deltaTime = 0;
  static inline float _unscaledDeltaTime = 0;
  static inline float _smoothDeltaTime = 0;
  static inline float _timeScale = 1;
  static inline double _time = 0;
  static inline double _unscaledTime = 0;
  static inline double _realtimeSinceStartup = 0;
  static inline int64_t _frameCount = 0;
  static inline float _fixedDeltaTime = 0.02f;
  static inline double _fixedTime = 0;
  static inline bool _inFixedStep = false;
};

}  // namespace engine
