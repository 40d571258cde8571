#pragma once
#include <coroutine>
#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

// Runs the timed routines of every behaviour. Slots are reused, so starting and waiting allocate
// nothing once the table has grown to its working size (the routine's own frame aside).
class RoutineScheduler {
 public:
  static RoutineScheduler& Get();

  RoutineHandle Start(Behaviour* owner, Coroutine routine);
  void Stop(RoutineHandle handle);
  void StopAllOf(Behaviour* owner);
  bool IsRunning(RoutineHandle handle) const;

  // The frame loop's two routine steps.
  void ResumeFrame();
  void ResumeEndOfFrame();

  void SetWait(std::coroutine_handle<> h, WaitKind kind, double amount, bool (*pred)(void*), void* ctx,
               RoutineHandle target);
  size_t activeCount() const { return _active; }
  void Reset();

 private:
  struct Record {
    std::coroutine_handle<Coroutine::promise_type> handle;
    Behaviour* owner = nullptr;
    uint32_t generation = 0;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
    WaitKind kind = WaitKind::None;
    int64_t frame = 0;
    double until = 0;
    bool (*pred)(void*) = nullptr;
    void* ctx = nullptr;
    RoutineHandle target;
  };

  void Resume(uint32_t slot);
  void Finish(uint32_t slot);
  bool Due(const Record& r) const;

  std::vector<Record> _records;
  std::vector<uint32_t> _free;
  size_t _active = 0;
  bool _inEndOfFrame = false;
};

}  // namespace engine
