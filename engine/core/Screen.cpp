/*
 * Takes a new surface size only when both sides are positive, and registers the return to the
 * default size as state of the Run scope.
 */
#include "engine/core/Screen.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine {

bool Screen::SetResolution(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::ErrorF("Screen size must be positive (got {} x {}); keeping {} x {}", width, height, _width, _height);
    return false;
  }
  _width = width;
  _height = height;
  return true;
}

namespace {
StateRegistrar reset(StateScope::Run, "Screen", &Screen::ResetToDefault);
}  // namespace

}  // namespace engine
