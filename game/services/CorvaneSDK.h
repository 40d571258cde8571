#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/device/NativeHelpers.h"

// The device helpers of the maker's services SDK. On a phone they call the Android part of the
// app; here they go to the platform's native helpers (platform/device), which a phone build
// implements with those Java calls and the desktop answers as a desktop can.

class AndroidHelper {
 public:
  AndroidHelper() = delete;
  static bool IsFBInstalled();
  static bool IsFBMessengerInstalled();
};

class AndroidShareHelper {
 public:
  AndroidShareHelper() = delete;
  static void ShareToFBMessenger(const std::string& url);
  static void ShareToOthers(const std::string& url);
};

class NotchUtil {
 public:
  NotchUtil() = delete;
  static bool hasDeviceNotch();
};

// Passes the identifier service's answer to the action it was made with.
class CorvaneIdentifierPluginCallback {
 public:
  explicit CorvaneIdentifierPluginCallback(std::function<void(const std::string&)> action)
      : _action(std::move(action)) {}
  void onDeviceIdSuccess(const std::string& deviceId) const {
    if (_action) _action(deviceId);
  }

 private:
  std::function<void(const std::string&)> _action;
};

class CorvaneSDK {
 public:
  CorvaneSDK() = delete;
  // The install's device id, read once per run and kept (the platform keeps it per install).
  static std::string DeviceId();
  // The identifier service's asynchronous form of DeviceId.
  static void RequestDeviceId(const CorvaneIdentifierPluginCallback& callback);
  // The system's elapsed real time in whole seconds.
  static int64_t UpTimeSeconds();
  // The device's fields for the registration.
  static platform::DeviceInfo DeviceInfo();
  // Asks the platform for the advertising id; false when it cannot ask at all.
  static bool RequestAdvertisingId(platform::NativeHelpers::AdvertisingIdAnswer answer);
};
