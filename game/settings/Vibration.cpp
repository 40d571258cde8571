#include "game/settings/Vibration.h"

#include <utility>

#include "game/playerdata/UserData.h"

namespace {
Vibration::Vibrator gVibrator;
}  // namespace

void Vibration::SetVibrator(Vibrator vibrator) { gVibrator = std::move(vibrator); }

void Vibration::Vibrate(int64_t milliseconds) {
  if (!UserData::VibrationSetting()) return;
  if (gVibrator) gVibrator(milliseconds);
}
