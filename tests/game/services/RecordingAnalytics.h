#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/services/GameAnalytics.h"
#include "platform/analytics/AnalyticsStore.h"

namespace testing_support {

// What reaches the analytics store, as it takes each call (the store's own listener), kept for the
// test's lifetime. Whether rows land in the file is the store's tests' business; a test that wants
// them opens the store itself. A fixture's member is made before the fixture's clean process (which
// removes the listener): the fixture's SetUp calls Install.
class RecordingAnalytics {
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
  ~RecordingAnalytics() { platform::AnalyticsStore::RemoveListener(_handle); }
  RecordingAnalytics(const RecordingAnalytics&) = delete;
  RecordingAnalytics& operator=(const RecordingAnalytics&) = delete;

  // Firebase ready or not from here on; calls queued earlier arrive here once they go out.
  void Install(bool firebaseReady = true) {
    GameAnalytics::SetIsFirebaseInitialized(firebaseReady);
    platform::AnalyticsStore::RemoveListener(_handle);
    _handle = platform::AnalyticsStore::AddListener([this](const platform::AnalyticsRecord& r) { Take(r); });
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

  // Firebase events, Firebase user properties, AppsFlyer events; `order` holds all three as
  // "F:name", "P:name" and "A:name" (AppsFlyer user ids as "U:name").
  std::vector<Event> events;
  std::map<std::string, std::string> properties;
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> appsFlyer;
  std::map<std::string, std::string> appsFlyerProperties;
  std::vector<std::string> order;

 private:
  void Take(const platform::AnalyticsRecord& r) {
    using platform::AnalyticsRecord;
    using platform::AnalyticsService;
    const bool firebase = r.service == AnalyticsService::Firebase;
    if (r.kind == AnalyticsRecord::Kind::UserProperty) {
      (firebase ? properties : appsFlyerProperties)[r.name] = r.value.value_or("");
      order.push_back((firebase ? "P:" : "U:") + r.name);
    } else if (firebase) {
      events.push_back({r.name, r.parameters});
      order.push_back("F:" + r.name);
    } else {
      std::map<std::string, std::string> values;
      for (auto& p : r.parameters) values[p.name] = std::get<std::string>(p.value);
      appsFlyer.push_back({r.name, values});
      order.push_back("A:" + r.name);
    }
  }

  int _handle = 0;
};

}  // namespace testing_support
