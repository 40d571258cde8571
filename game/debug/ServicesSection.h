#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The developer overlay's "services" tab: the player as the maker's services know it (id,
// registration), remote configuration with where each value came from, the last analytics events and
// the session counters. It listens to the analytics store for the events while it exists; it changes
// nothing.
class ServicesSection {
 public:
  static constexpr size_t kEventsKept = 30;

  ServicesSection();
  ~ServicesSection();
  ServicesSection(const ServicesSection&) = delete;
  ServicesSection& operator=(const ServicesSection&) = delete;

  void Draw();
  // The last analytics events heard, newest first, as the tab lists them.
  std::vector<std::string> Events();

 private:
  void DrawPlayer();
  void DrawRemoteConfig();
  void DrawEvents();
  void DrawSessions();

  int _listener = -1;
  std::mutex _mutex;                // the store may report from another thread
  std::deque<std::string> _events;  // newest first
  char _filter[64] = {};
};
