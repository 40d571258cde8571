/*
 * Forwards device questions and share requests to the platform's current native helpers, fetched
 * anew for each call; only the device id is kept, until the run's reset.
 */
#include "game/services/CorvaneSDK.h"

#include "engine/core/ProcessState.h"

namespace {
std::string gDeviceId;
engine::StateRegistrar reset(engine::StateScope::Run, "CorvaneSDK", [] { gDeviceId.clear(); });
platform::NativeHelpers& Native() { return platform::NativeHelpers::Current(); }
}  // namespace

bool AndroidHelper::IsFBInstalled() { return Native().IsFBInstalled(); }
bool AndroidHelper::IsFBMessengerInstalled() { return Native().IsFBMessengerInstalled(); }
void AndroidShareHelper::ShareToFBMessenger(const std::string& url) { Native().ShareLinkToMessenger(url); }
void AndroidShareHelper::ShareToOthers(const std::string& url) { Native().ShareLinkToOthers(url); }
// The native answer is a number, and anything but 0 counts as a notch.
bool NotchUtil::hasDeviceNotch() { return Native().HasDeviceNotch() != 0; }

std::string CorvaneSDK::DeviceId() {
  // Empty means "not read yet", so an empty answer is asked for again next time.
  if (gDeviceId.empty()) gDeviceId = Native().DeviceIdSync();
  return gDeviceId;
}

void CorvaneSDK::RequestDeviceId(const CorvaneIdentifierPluginCallback& callback) {
  // Captured by copy, as the answer may come after the caller's object is gone.
  Native().RequestDeviceId([callback](const std::string& id) { callback.onDeviceIdSuccess(id); });
}

int64_t CorvaneSDK::UpTimeSeconds() { return Native().ElapsedRealtimeMillis() / 1000; }
platform::DeviceInfo CorvaneSDK::DeviceInfo() { return Native().Info(); }
bool CorvaneSDK::RequestAdvertisingId(platform::NativeHelpers::AdvertisingIdAnswer answer) {
  return Native().RequestAdvertisingId(std::move(answer));
}
