#pragma once
#include <optional>

namespace engine {

// Whether the internet can be reached, as the device reports it. A desktop has no such report, so
// this stands in for one: the setting "internet_reachable" (default true; DRUMLIN_INTERNET_REACHABLE
// =false plays offline) answers, unless a test has forced an answer. It never probes the network:
// like the phone's report it only says whether a request is worth trying.
class Reachability {
 public:
  Reachability() = delete;

  static bool isInternetReachable();
  // Forces the answer (tests, tools); nullopt goes back to the setting.
  static void SetOverride(std::optional<bool> reachable);

  static constexpr const char* kSetting = "internet_reachable";
};

}  // namespace engine
