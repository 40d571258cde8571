/*
 * Answers questions about the device on a Linux desktop from system files, POSIX calls,
 * environment variables and the key-value store. Callers go through Current, which gives the
 * installed helpers or else a shared desktop object. Info gathers its fields from independent
 * sources, each with a fallback, so one missing file or failed call does not spoil the rest.
 * RequestDeviceId delivers the same stored id as DeviceIdSync, but through the main-thread queue.
 */
#include "platform/device/NativeHelpers.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"
#include "engine/prefs/KeyValueStore.h"

namespace platform {
namespace {

NativeHelpers* gInstalled = nullptr;
engine::StateRegistrar reset(engine::StateScope::Host, "NativeHelpers", [] { gInstalled = nullptr; });

// The first line of a small system file, trimmed; empty when it cannot be read.
std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line.size() > 128 ? line.substr(0, 128) : line;
}

std::string OsRelease() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (in && std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string v = line.substr(12);
    // Quotes are stripped only as a pair; the size test keeps a lone quote from counting as both
    // ends.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v.substr(0, 128);
  }
  return {};
}

}  // namespace

// A reference kept from before an Install still names the former object, so callers should ask
// again rather than store it.
NativeHelpers& NativeHelpers::Current() {
  static DesktopNativeHelpers desktop;
  return gInstalled ? *gInstalled : desktop;
}

// Null brings the desktop helpers back. An installed object must stay alive until it is replaced
// or the host reset clears the pointer.
void NativeHelpers::Install(NativeHelpers* helpers) { gInstalled = helpers; }

void DesktopNativeHelpers::ShareLinkToMessenger(const std::string& url) {
  // No messenger on a desktop: the link opens in the browser like any other share.
  engine::Application::OpenURL(url);
}

void DesktopNativeHelpers::ShareLinkToOthers(const std::string& url) { engine::Application::OpenURL(url); }

std::string DesktopNativeHelpers::DeviceIdSync() {
  auto& store = engine::KeyValueStore::Instance();
  std::string id = store.GetString(kInstallIdKey);
  // A UUID text is 32 hex digits and 4 dashes, 36 characters. Only the length is checked; a
  // missing value or one of another length is replaced and stored, so later calls find the new id.
  if (id.size() == 36) return id;
  id = NewInstallId();
  store.SetString(kInstallIdKey, id);
  return id;
}

void DesktopNativeHelpers::RequestDeviceId(std::function<void(const std::string&)> onDeviceIdSuccess) {
  // The identifier service answers later, on the main thread, like the phone's listener.
  std::string id = DeviceIdSync();
  engine::MainThreadDispatcher::Post([id, done = std::move(onDeviceIdSuccess)] {
    if (done) done(id);
  });
}

int64_t DesktopNativeHelpers::ElapsedRealtimeMillis() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  // 12 s and 345678901 ns give 12000 + 345 = 12345.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

DeviceInfo DesktopNativeHelpers::Info() {
  DeviceInfo info;
  info.model = FirstLine("/sys/class/dmi/id/product_name");
  if (info.model.empty()) info.model = "Desktop";
  // The buffer starts zeroed and gethostname is offered one byte less, so a name that is cut off
  // still ends in a zero byte.
  char host[256] = {};
  info.name = gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "Desktop";
  utsname u{};
  std::string os = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
  if (std::string pretty = OsRelease(); !pretty.empty()) os += " (" + pretty + ")";
  info.os = os;
  // hardware_concurrency may return 0 when the count is unknown.
  info.cpuCount = std::max(1u, std::thread::hardware_concurrency());
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure, which ends as 0 here. 4194304 pages of 4096 bytes give 16384.
  info.memoryMb = pages > 0 && pageSize > 0 ? static_cast<int64_t>(pages) * pageSize / (1024 * 1024) : 0;
  const char* locale = std::getenv("LC_ALL");
  // Follows the POSIX precedence for the message language, in which an empty variable counts as
  // unset.
  if (!locale || !*locale) locale = std::getenv("LC_MESSAGES");
  if (!locale || !*locale) locale = std::getenv("LANG");
  info.language = LanguageName(locale ? locale : "");
  return info;
}

std::string DesktopNativeHelpers::NewInstallId() {
  std::random_device entropy;
  uint8_t b[16];
  for (size_t i = 0; i < 16; i += 4) {
    const uint32_t r = entropy();
    for (size_t k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10, so 0xFF turns into 0xBF and this byte's first hex digit is 8, 9, a
  // or b.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

std::string DesktopNativeHelpers::LanguageName(const std::string& locale) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"ar", "Arabic"},     {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},    {"el", "Greek"},
      {"en", "English"},    {"es", "Spanish"},   {"fi", "Finnish"},    {"fr", "French"},    {"he", "Hebrew"},
      {"hi", "Hindi"},      {"hu", "Hungarian"}, {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},
      {"ko", "Korean"},     {"nl", "Dutch"},     {"nb", "Norwegian"},  {"no", "Norwegian"}, {"pl", "Polish"},
      {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sv", "Swedish"},   {"th", "Thai"},
      {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"zh", "Chinese"}};
  // "pt_BR.UTF-8" becomes "pt" and "C.UTF-8" becomes "C"; without a separator, npos keeps the
  // whole text.
  const std::string code = locale.substr(0, locale.find_first_of("_.@"));
  // The "C" and "POSIX" locales are the system's default, which speaks English.
  if (code == "C" || code == "POSIX") return "English";
  // The match is exact and case-sensitive, so "EN" ends as "Unknown".
  for (const auto& [c, name] : kNames)
    if (code == c) return name;
  return "Unknown";
}

}  // namespace platform
