/*
 * Sets the clocks and frame count to zero, time scale to 1 and the fixed step to 0.02 s for each
 * run.
 */
#include "engine/core/Time.h"

#include "engine/core/ProcessState.h"

namespace engine {

void Time::Reset() {
  _deltaTime = _unscaledDeltaTime = _smoothDeltaTime = 0;
  _timeScale = 1;
  _time = _unscaledTime = _realtimeSinceStartup = _fixedTime = 0;
  _frameCount = 0;
  _fixedDeltaTime = 0.02f;
  _inFixedStep = false;
}

namespace {
StateRegistrar reset(StateScope::Run, "Time", &Time::Reset);
}  // namespace

}  // namespace engine
