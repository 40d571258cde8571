#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// What the device reports about itself for the game-services registration.
struct DeviceInfo {
  std::string model;     // "Latitude 7420", "Pixel 7"
  std::string name;      // the device's name: the host name on a desktop
  std::string os;        // "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))"
  int64_t cpuCount = 0;  // processors
  int64_t memoryMb = 0;  // system memory in megabytes
  std::string language;  // the system language's English name, "English"
};

// The native side of the phone app that the maker's services SDK calls (the Android part's helper
// classes, the SDK's identifier service, the advertising id). A phone build implements it with the
// Java calls; the desktop build answers what a desktop has. Main thread only; callbacks run on the
// main thread.
class NativeHelpers {
 public:
  virtual ~NativeHelpers() = default;

  // The social apps ("isFBInstalled", "isFBMessengerInstalled").
  virtual bool IsFBInstalled() = 0;
  virtual bool IsFBMessengerInstalled() = 0;
  // Sharing a link ("shareLinkToMessenger", "shareLinkToOthers").
  virtual void ShareLinkToMessenger(const std::string& url) = 0;
  virtual void ShareLinkToOthers(const std::string& url) = 0;
  // "hasDeviceNotch": 1 with a notch, 0 without.
  virtual int HasDeviceNotch() = 0;
  // The install's device id ("getDeviceIdSync"): a random id made once per install and kept in the
  // key-value store, never a hardware or machine id.
  virtual std::string DeviceIdSync() = 0;
  // The same id through the identifier service's listener ("onDeviceIdSuccess").
  virtual void RequestDeviceId(std::function<void(const std::string&)> onDeviceIdSuccess) = 0;
  // The system's elapsed real time in milliseconds (the monotonic clock, sleep included).
  virtual int64_t ElapsedRealtimeMillis() = 0;
  // Asks for the advertising id; the answer (id, tracking enabled, error text) comes later. False
  // when the platform cannot ask at all (a desktop has no advertising id): nothing is called then.
  using AdvertisingIdAnswer =
      std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;
  virtual bool RequestAdvertisingId(AdvertisingIdAnswer answer) = 0;
  virtual DeviceInfo Info() = 0;

  // The helpers in use: the desktop's unless a platform installed its own (host state; not owned).
  static NativeHelpers& Current();
  static void Install(NativeHelpers* helpers);

  // Key-value store key of the per-install id.
  static constexpr const char* kInstallIdKey = "device_install_id";
};

// A desktop: no social apps, no notch, links open through the application's page opener, no
// advertising id, the per-install id from the store, the device fields from the system.
class DesktopNativeHelpers final : public NativeHelpers {
 public:
  bool IsFBInstalled() override { return false; }
  bool IsFBMessengerInstalled() override { return false; }
  void ShareLinkToMessenger(const std::string& url) override;
  void ShareLinkToOthers(const std::string& url) override;
  int HasDeviceNotch() override { return 0; }
  std::string DeviceIdSync() override;
  void RequestDeviceId(std::function<void(const std::string&)> onDeviceIdSuccess) override;
  int64_t ElapsedRealtimeMillis() override;
  bool RequestAdvertisingId(AdvertisingIdAnswer) override { return false; }
  DeviceInfo Info() override;

  // A new random install id: 128 bits from the system's entropy as a version-4 UUID text.
  static std::string NewInstallId();
  // "en_US.UTF-8" -> "English"; unknown or empty -> "Unknown".
  static std::string LanguageName(const std::string& locale);
};

}  // namespace platform
