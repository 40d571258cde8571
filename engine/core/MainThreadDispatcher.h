#pragma once
#include <functional>

namespace engine {

// Any thread may post; the frame loop runs queued actions once per frame on the main thread, in
// posting order.
class MainThreadDispatcher {
 public:
  static void Post(std::function<void()> action);
  // Runs `action` on the main thread once `seconds` of unbiased real time have passed (virtual in
  // headless simulation).
  static void PostAfter(double seconds, std::function<void()> action);
  // Frame loop: runs what is queued and due. Actions posted while running wait for the next frame.
  static void RunPending();
  static size_t pendingCount();
  static void Clear();
};

}  // namespace engine
