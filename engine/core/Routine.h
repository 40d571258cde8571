#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Behaviour;
class RoutineScheduler;

enum class WaitKind : uint8_t { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until, Routine };

// Identifies a started routine; stays valid (and reads as finished) after the routine ends.
struct RoutineHandle {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  bool isValid() const { return slot != UINT32_MAX; }
  bool isRunning() const;
  bool operator==(const RoutineHandle&) const = default;

  // co_await on a handle waits until that routine ends.
  bool await_ready() const noexcept { return !isRunning(); }
  void await_suspend(std::coroutine_handle<> h) const noexcept;
  void await_resume() const noexcept {}
};

namespace detail {
// Routine frames come from per-size free lists, so a routine started again and again (a 0.1 s hit
// routine per bullet, say) stops allocating once the lists are warm.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

// The return type of a timed routine body:
//   Coroutine Blink() { for (;;) { Toggle(); co_await ExtensionClass::GetWaitForSeconds(0.5f); } }
class Coroutine {
 public:
  struct promise_type {
    uint32_t slot = UINT32_MAX;  // set by the scheduler when the routine starts
    // A content error the routine stopped on, for the scheduler to pass on to whoever resumed it.
    std::exception_ptr contentError;
    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }
    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };

  Coroutine(Coroutine&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (_h) _h.destroy();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  ~Coroutine() {
    if (_h) _h.destroy();
  }
  std::coroutine_handle<promise_type> Release() { return std::exchange(_h, {}); }

 private:
  explicit Coroutine(std::coroutine_handle<promise_type> h) : _h(h) {}
  std::coroutine_handle<promise_type> _h;
};

namespace detail {
// Records what the suspended routine with this coroutine waits for. Never allocates.
void SetWait(std::coroutine_handle<> h, WaitKind kind, double amount, bool (*pred)(void*), void* ctx,
             RoutineHandle target);
}  // namespace detail

// Waits `seconds` of scaled game time. Immutable, so one object may be shared by many routines.
class WaitForSeconds {
 public:
  explicit WaitForSeconds(float seconds) : _seconds(seconds) {}
  float seconds() const { return _seconds; }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept {
    detail::SetWait(h, WaitKind::GameSeconds, _seconds, nullptr, nullptr, {});
  }
  void await_resume() const noexcept {}

 private:
  float _seconds;
};

// Waits `seconds` of unscaled real time.
class WaitForSecondsRealtime {
 public:
  explicit WaitForSecondsRealtime(float seconds) : _seconds(seconds) {}
  float seconds() const { return _seconds; }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept {
    detail::SetWait(h, WaitKind::RealSeconds, _seconds, nullptr, nullptr, {});
  }
  void await_resume() const noexcept {}

 private:
  float _seconds;
};

// Resumes in the next frame's routine step.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept {
    detail::SetWait(h, WaitKind::NextFrame, 0, nullptr, nullptr, {});
  }
  void await_resume() const noexcept {}
};

// Resumes after this frame has rendered.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept {
    detail::SetWait(h, WaitKind::EndOfFrame, 0, nullptr, nullptr, {});
  }
  void await_resume() const noexcept {}
};

// Resumes in the first routine step (from the next frame on) in which the predicate holds. The predicate
// lives in the routine's frame while it waits, so waiting never allocates.
template <class F>
class WaitUntil {
 public:
  explicit WaitUntil(F predicate) : _predicate(std::move(predicate)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept { detail::SetWait(h, WaitKind::Until, 0, &Call, this, {}); }
  void await_resume() const noexcept {}

 private:
  static bool Call(void* self) { return static_cast<WaitUntil*>(self)->_predicate(); }
  F _predicate;
};

// The inverse: resumes once the predicate stops holding.
template <class F>
auto WaitWhile(F predicate) {
  return WaitUntil([p = std::move(predicate)]() mutable { return !p(); });
}

}  // namespace engine
