#include "engine/device/Vibrator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine {

namespace {
Vibrator::Rumble gRumble = nullptr;
}  // namespace

void Vibrator::SetRumble(Rumble rumble) { gRumble = rumble; }

bool Vibrator::hasHaptics() { return gRumble != nullptr; }

namespace {
// The window layer installs the rumble around its runs; put back, vibrations are logged.
StateRegistrar reset(StateScope::Host, "Vibrator rumble", [] { gRumble = nullptr; });
}  // namespace

void Vibrator::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  milliseconds = std::min(milliseconds, kMaximumMilliseconds);
  if (gRumble && gRumble(milliseconds)) return;
  Log::InfoF("Vibrate {} ms", milliseconds);
}

}  // namespace engine
