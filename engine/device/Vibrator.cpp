#include "engine/device/Vibrator.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine {

namespace {
SDL_Haptic* gHaptic = nullptr;
// Strength of a rumble, 0..1: a phone's vibrator has no strength either, this is a firm buzz.
constexpr float kRumbleStrength = 0.75f;
}  // namespace

bool Vibrator::OpenHaptics() {
  if (gHaptic) return true;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    Log::InfoF("Vibration: no haptics ({}); vibrations are logged", SDL_GetError());
    return false;
  }
  for (int i = 0; i < SDL_NumHaptics() && !gHaptic; ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (!haptic) continue;
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
      gHaptic = haptic;
      Log::InfoF("Vibration: rumbling \"{}\"", SDL_HapticName(i) ? SDL_HapticName(i) : "haptic device");
    } else {
      SDL_HapticClose(haptic);
    }
  }
  if (!gHaptic) {
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    Log::Info("Vibration: no haptic device; vibrations are logged");
  }
  return gHaptic != nullptr;
}

void Vibrator::CloseHaptics() {
  if (!gHaptic) return;
  // SDL_Quit closes haptic devices itself; closing ours again after it would touch freed memory.
  if (SDL_WasInit(SDL_INIT_HAPTIC)) {
    SDL_HapticClose(gHaptic);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  }
  gHaptic = nullptr;
}

bool Vibrator::hasHaptics() { return gHaptic != nullptr; }

namespace {
StateRegistrar reset(StateScope::Host, "Vibrator haptics", &Vibrator::CloseHaptics);
}  // namespace

void Vibrator::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  milliseconds = std::min(milliseconds, kMaximumMilliseconds);
  if (gHaptic && SDL_WasInit(SDL_INIT_HAPTIC) &&
      SDL_HapticRumblePlay(gHaptic, kRumbleStrength, static_cast<Uint32>(milliseconds)) == 0)
    return;
  Log::InfoF("Vibrate {} ms", milliseconds);
}

}  // namespace engine
