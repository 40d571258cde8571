/*
 * Posted actions wait in a queue or, when delayed, in a timed list, both guarded by one mutex.
 * RunPending moves the due ones, then the queue, into a running list and calls them after
 * releasing the lock, so an action may itself post. What it posts waits for the next RunPending.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/Clock.h"

namespace engine {
namespace {

struct Delayed {
  int64_t dueMicros;
  uint64_t order;
  std::function<void()> action;
};

struct DispatchState {
  std::mutex mutex;
  std::vector<std::function<void()>> queue;
  // RunPending walks this without the lock, so it belongs to the thread calling it; pendingCount
  // and Clear leave it out.
  std::vector<std::function<void()>> running;
  std::vector<Delayed> delayed;
  uint64_t order = 0;
};

DispatchState& State() {
  static DispatchState s;
  return s;
}

}  // namespace

void MainThreadDispatcher::Post(std::function<void()> action) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.queue.push_back(std::move(action));
}

void MainThreadDispatcher::PostAfter(double seconds, std::function<void()> action) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // The fraction of a microsecond is cut: 0.25 s adds 250000. A zero or negative delay is due at
  // the next RunPending.
  s.delayed.push_back({Clock::UnbiasedMicros() + static_cast<int64_t>(seconds * 1e6), s.order++, std::move(action)});
}

void MainThreadDispatcher::RunPending() {
  auto& s = State();
  {
    std::lock_guard lock(s.mutex);
    const int64_t now = Clock::UnbiasedMicros();
    if (!s.delayed.empty()) {
      // (due, order) is unique, so a plain sort gives the stable order without a merge buffer.
      std::sort(s.delayed.begin(), s.delayed.end(), [](const Delayed& a, const Delayed& b) {
        return a.dueMicros != b.dueMicros ? a.dueMicros < b.dueMicros : a.order < b.order;
      });
      size_t due = 0;
      while (due < s.delayed.size() && s.delayed[due].dueMicros <= now) ++due;
      // With now at 500, due times 400, 400 and 600 give due = 2: the first two move in posting
      // order, ahead of the queue, and the third stays.
      for (size_t i = 0; i < due; ++i) s.running.push_back(std::move(s.delayed[i].action));
      s.delayed.erase(s.delayed.begin(), s.delayed.begin() + static_cast<long>(due));
    }
    for (auto& a : s.queue) s.running.push_back(std::move(a));
    s.queue.clear();
  }
  // An action that throws (bad content met in it) leaves the ones after it for the next frame and
  // is not run again.
  struct Ran {
    std::vector<std::function<void()>>& running;
    size_t count = 0;
    ~Ran() { running.erase(running.begin(), running.begin() + static_cast<long>(count)); }
  } ran{s.running};
  while (ran.count < s.running.size()) {
    // Counted before the call: if the second of three throws, two are erased and the third leads
    // the next run.
    std::function<void()> action = std::move(s.running[ran.count++]);
    action();
  }
}

size_t MainThreadDispatcher::pendingCount() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.queue.size() + s.delayed.size();
}

void MainThreadDispatcher::Clear() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.queue.clear();
  s.delayed.clear();
}

}  // namespace engine
