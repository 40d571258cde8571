/*
 * Keeps one process-wide vibrator callback and forwards a requested duration to it when the
 * player's setting allows.
 */
#include "game/settings/Vibration.h"

#include <utility>

#include "engine/core/ProcessState.h"
#include "game/playerdata/UserData.h"

namespace {
Vibration::Vibrator gVibrator;
// The executable installs the device's vibrator.
engine::StateRegistrar reset(engine::StateScope::Host, "Vibration vibrator", [] { gVibrator = nullptr; });
}  // namespace

void Vibration::SetVibrator(Vibrator vibrator) { gVibrator = std::move(vibrator); }

void Vibration::Vibrate(int64_t milliseconds) {
  // The setting is read on every call, so a change applies from the next vibration.
  if (!UserData::VibrationSetting()) return;
  // Calling an empty std::function would throw.
  if (gVibrator) gVibrator(milliseconds);
}
