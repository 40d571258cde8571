#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <cstddef>
#include <exception>

#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

RoutineScheduler& RoutineScheduler::Get() {
  static RoutineScheduler scheduler;
  return scheduler;
}

bool RoutineHandle::isRunning() const { return RoutineScheduler::Get().IsRunning(*this); }

void RoutineHandle::await_suspend(std::coroutine_handle<> h) const noexcept {
  detail::SetWait(h, WaitKind::Routine, 0, nullptr, nullptr, *this);
}

// A routine stops on any error. Bad content is the game's to report (with exit status 2), so a
// ContentError goes on to the caller of the resume; anything else is logged here.
void Coroutine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const ContentError&) {
    contentError = std::current_exception();
  } catch (const std::exception& e) {
    Log::ErrorF("A routine stopped on an error: {}", e.what());
  } catch (...) {
    Log::Error("A routine stopped on an unknown error");
  }
}

namespace detail {
void SetWait(std::coroutine_handle<> h, WaitKind kind, double amount, bool (*pred)(void*), void* ctx,
             RoutineHandle target) {
  RoutineScheduler::Get().SetWait(h, kind, amount, pred, ctx, target);
}
}  // namespace detail

RoutineHandle Behaviour::StartCoroutine(Coroutine routine) {
  if (!gameObject()->activeInHierarchy() || isDestroyRequested()) {
    Log::WarningF("Routine not started: object \"{}\" is inactive", name());
    return {};
  }
  return RoutineScheduler::Get().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { RoutineScheduler::Get().Stop(handle); }
void Behaviour::StopAllCoroutines() { RoutineScheduler::Get().StopAllOf(this); }

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Coroutine routine) {
  auto h = routine.Release();
  if (!h) return {};
  uint32_t slot;
  if (!_free.empty()) {
    slot = _free.back();
    _free.pop_back();
  } else {
    slot = static_cast<uint32_t>(_records.size());
    _records.emplace_back();
  }
  Record& r = _records[slot];
  r.handle = h;
  r.owner = owner;
  ++r.generation;
  r.live = true;
  r.running = false;
  r.stopRequested = false;
  r.kind = WaitKind::None;
  h.promise().slot = slot;
  ++_active;
  RoutineHandle handle{slot, r.generation};
  Resume(slot);
  return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (handle.slot >= _records.size()) return false;
  const Record& r = _records[handle.slot];
  return r.live && r.generation == handle.generation && !r.stopRequested;
}

void RoutineScheduler::Resume(uint32_t slot) {
  {
    Record& r = _records[slot];
    r.kind = WaitKind::None;
    r.running = true;
    r.handle.resume();
  }
  // The table may have grown while the routine ran.
  Record& r = _records[slot];
  r.running = false;
  std::exception_ptr error = std::exchange(r.handle.promise().contentError, nullptr);
  if (r.handle.done() || r.stopRequested || r.kind == WaitKind::None) Finish(slot);
  if (error) std::rethrow_exception(error);
}

void RoutineScheduler::Finish(uint32_t slot) {
  Record& r = _records[slot];
  if (!r.live) return;
  auto h = r.handle;
  r.live = false;
  r.handle = {};
  r.owner = nullptr;
  r.pred = nullptr;
  r.ctx = nullptr;
  --_active;
  _free.push_back(slot);
  h.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Record& r = _records[handle.slot];
  if (r.running) {
    r.stopRequested = true;  // finished when it next suspends
    return;
  }
  Finish(handle.slot);
}

void RoutineScheduler::StopAllOf(Behaviour* owner) {
  if (_active == 0) return;
  for (uint32_t i = 0; i < _records.size(); ++i) {
    Record& r = _records[i];
    if (!r.live || r.owner != owner) continue;
    if (r.running)
      r.stopRequested = true;
    else
      Finish(i);
  }
}

void RoutineScheduler::SetWait(std::coroutine_handle<> h, WaitKind kind, double amount, bool (*pred)(void*), void* ctx,
                               RoutineHandle target) {
  auto typed = std::coroutine_handle<Coroutine::promise_type>::from_address(h.address());
  Record& r = _records[typed.promise().slot];
  r.kind = kind;
  // An end-of-frame wait made during the end-of-frame step belongs to the next frame.
  r.frame = Time::frameCount() + (kind == WaitKind::EndOfFrame && _inEndOfFrame ? 1 : 0);
  r.pred = pred;
  r.ctx = ctx;
  r.target = target;
  switch (kind) {
    case WaitKind::GameSeconds: r.until = Time::time() + amount; break;
    case WaitKind::RealSeconds: r.until = Time::realtimeSinceStartup() + amount; break;
    default: r.until = 0; break;
  }
}

bool RoutineScheduler::Due(const Record& r) const {
  // Every wait but end-of-frame lasts at least until the next frame.
  if (Time::frameCount() <= r.frame) return false;
  constexpr double kEps = 1e-6;
  switch (r.kind) {
    case WaitKind::NextFrame: return true;
    case WaitKind::GameSeconds: return Time::time() + kEps >= r.until;
    case WaitKind::RealSeconds: return Time::realtimeSinceStartup() + kEps >= r.until;
    case WaitKind::Until: return r.pred(r.ctx);
    case WaitKind::Routine: return !IsRunning(r.target);
    default: return false;
  }
}

void RoutineScheduler::ResumeFrame() {
  if (_active == 0) return;
  const size_t n = _records.size();
  for (uint32_t i = 0; i < n; ++i) {
    Record& r = _records[i];
    if (!r.live || r.running || r.kind == WaitKind::EndOfFrame || r.kind == WaitKind::None) continue;
    if (Due(r)) Resume(i);
  }
}

void RoutineScheduler::ResumeEndOfFrame() {
  if (_active == 0) return;
  // Cleared however the step ends, a routine's content error included.
  struct Step {
    bool& flag;
    explicit Step(bool& f) : flag(f) { flag = true; }
    ~Step() { flag = false; }
  } step(_inEndOfFrame);
  const size_t n = _records.size();
  for (uint32_t i = 0; i < n; ++i) {
    Record& r = _records[i];
    if (r.live && !r.running && r.kind == WaitKind::EndOfFrame && r.frame <= Time::frameCount()) Resume(i);
  }
}

void RoutineScheduler::Reset() {
  // Highest slot first, so that the frames' free lists hand the lowest slot's frame out first again.
  for (uint32_t i = static_cast<uint32_t>(_records.size()); i > 0; --i)
    if (_records[i - 1].live) Finish(i - 1);
  // Slots are handed out again from the lowest, as in a fresh table: routines resume in slot order, so
  // the next run must not inherit the order in which this one's routines ended. The records stay, with
  // their generations, so a handle from this run never names a routine of the next.
  _free.clear();
  for (uint32_t i = static_cast<uint32_t>(_records.size()); i > 0; --i) _free.push_back(i - 1);
}

namespace detail {
namespace {
constexpr std::size_t kFrameGranule = 64;
constexpr std::size_t kPooledFrameLimit = 4096;
constexpr std::size_t kSlabBytes = 8192;
struct FreeFrame {
  FreeFrame* next;
};
// Per thread, so that no lock is needed; routines live on the main thread in practice.
thread_local FreeFrame* tFreeFrames[kPooledFrameLimit / kFrameGranule + 1] = {};
std::size_t SizeClass(std::size_t size) { return (size + kFrameGranule - 1) / kFrameGranule; }
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  if (size > kPooledFrameLimit) return ::operator new(size);
  FreeFrame*& head = tFreeFrames[SizeClass(size)];
  if (FreeFrame* f = head) {
    head = f->next;
    return f;
  }
  // A miss means this many routines of the size were never live at once before; such peaks keep coming
  // for a while (one more bullet in flight), so a miss carves a whole slab of frames in one allocation.
  const std::size_t bytes = SizeClass(size) * kFrameGranule;
  const std::size_t count = std::clamp<std::size_t>(kSlabBytes / bytes, 2, 32);
  auto* slab = static_cast<std::byte*>(::operator new(bytes* count));
  for (std::size_t i = count - 1; i > 0; --i) {
    auto* spare = reinterpret_cast<FreeFrame*>(slab + i * bytes);
    spare->next = head;
    head = spare;
  }
  return slab;
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (size > kPooledFrameLimit) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  FreeFrame*& head = tFreeFrames[SizeClass(size)];
  f->next = head;
  head = f;
}
}  // namespace detail

}  // namespace engine
