#include "engine/window/Haptics.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/device/Vibrator.h"

namespace engine {

namespace {
SDL_Haptic* gHaptic = nullptr;
// Strength of a rumble, 0..1: a phone's vibrator has no strength either, this is a firm buzz.
constexpr float kRumbleStrength = 0.75f;

bool Rumble(int64_t milliseconds) {
  return gHaptic && SDL_WasInit(SDL_INIT_HAPTIC) &&
         SDL_HapticRumblePlay(gHaptic, kRumbleStrength, static_cast<Uint32>(milliseconds)) == 0;
}
}  // namespace

bool Haptics::Open() {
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
    return false;
  }
  Vibrator::SetRumble(&Rumble);
  return true;
}

void Haptics::Close() {
  if (!gHaptic) return;
  Vibrator::SetRumble(nullptr);
  // SDL_Quit closes haptic devices itself; closing ours again after it would touch freed memory.
  if (SDL_WasInit(SDL_INIT_HAPTIC)) {
    SDL_HapticClose(gHaptic);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  }
  gHaptic = nullptr;
}

}  // namespace engine
