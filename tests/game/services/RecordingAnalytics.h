#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/services/AnalyticsBackend.h"
#include "game/services/GameAnalytics.h"

namespace testing_support {

// An analytics backend that keeps what it was given, installed for its lifetime. A fixture's member is
// made before the fixture's clean process (which uninstalls it): the fixture's SetUp calls Install.
class RecordingAnalytics : public AnalyticsBackend {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    std::string Text(const std::string& parameter) const {
      for (auto& p : parameters)
        if (p.name == parameter) {
          if (auto* s = std::get_if<std::string>(&p.value)) return *s;
          if (auto* i = std::get_if<int64_t>(&p.value)) return std::to_string(*i);
          return std::to_string(std::get<double>(p.value));
        }
      return "<absent>";
    }
  };

  explicit RecordingAnalytics(bool firebaseReady = true) { Install(firebaseReady); }
  ~RecordingAnalytics() override {
    if (GameAnalytics::Backend() == this) GameAnalytics::SetBackend(nullptr);
  }
  // Firebase ready or not from here on; calls queued earlier go to the backend installed before this one.
  void Install(bool firebaseReady = true) {
    GameAnalytics::SetIsFirebaseInitialized(firebaseReady);
    GameAnalytics::SetBackend(this);
  }

  void FirebaseLogEvent(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters) override {
    events.push_back({eventName, parameters});
    order.push_back("F:" + eventName);
  }
  void FirebaseSetUserProperty(const std::string& userProperty, const std::string& value) override {
    properties[userProperty] = value;
    order.push_back("P:" + userProperty);
  }
  void AppsFlyerSendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) override {
    appsFlyer.push_back({eventName, values});
    order.push_back("A:" + eventName);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.name);
    return out;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (auto& e : events) n += e.name == name;
    return n;
  }
  // The events of one name, in order.
  std::vector<Event> Of(const std::string& name) const {
    std::vector<Event> out;
    for (auto& e : events)
      if (e.name == name) out.push_back(e);
    return out;
  }

  std::vector<Event> events;
  std::map<std::string, std::string> properties;
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> appsFlyer;
  std::vector<std::string> order;
};

}  // namespace testing_support
