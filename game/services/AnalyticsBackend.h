#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// One parameter of a Firebase event: a name with a text, integer or double value.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, int64_t, double> value;
};

// Where analytics go: the Firebase and AppsFlyer SDKs, or what stands in for them on a platform
// that has neither. GameAnalytics decides what to send and when; the backend only delivers.
class AnalyticsBackend {
 public:
  virtual ~AnalyticsBackend() = default;
  virtual void FirebaseLogEvent(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters) = 0;
  virtual void FirebaseSetUserProperty(const std::string& userProperty, const std::string& value) = 0;
  virtual void AppsFlyerSendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) = 0;
};
