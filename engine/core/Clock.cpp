/*
 * Serves time in microseconds either from the system clocks or from two atomics that a simulation
 * moves by hand. gVirtual picks the source at each read. UseVirtual seeds both atomics with the
 * same start, AdvanceVirtual moves them together, and ShiftVirtualWall moves the wall value alone.
 */
#include "engine/core/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "engine/core/ProcessState.h"

namespace engine {
namespace {

std::atomic<bool> gVirtual{false};
std::atomic<int64_t> gVirtualWall{0};
std::atomic<int64_t> gVirtualUnbiased{0};
std::atomic<bool> gVirtualUtc{false};

int64_t RealWall() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t RealSteady() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Captured once so the unbiased clock reads like a wall time but never jumps.
const int64_t kStartWall = RealWall();
const int64_t kStartSteady = RealSteady();

// gVirtualUtc may keep its old value: it is read only in virtual mode, and UseVirtual sets it on
// entry.
StateRegistrar reset(StateScope::Run, "Clock", [] {
  gVirtual = false;
  gVirtualWall = 0;
  gVirtualUnbiased = 0;
});

}  // namespace

int64_t Clock::WallMicros() { return gVirtual ? gVirtualWall.load() : RealWall(); }

int64_t Clock::UnbiasedMicros() {
  return gVirtual ? gVirtualUnbiased.load() : kStartWall + (RealSteady() - kStartSteady);
}

int64_t Clock::LocalOffsetMicros(int64_t utcMicros) {
  if (gVirtual && gVirtualUtc) return 0;
  std::time_t t = static_cast<std::time_t>(utcMicros / 1000000);
  // Division truncates toward zero, so instants before 1970 need a step down: -1 microsecond gives
  // 0, then second -1.
  if (utcMicros < 0 && utcMicros % 1000000 != 0) --t;
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int64_t>(local.tm_gmtoff) * 1000000;
}

void Clock::UseVirtual(int64_t startWallMicros, Zone zone) {
  gVirtualWall = startWallMicros;
  gVirtualUnbiased = startWallMicros;
  gVirtualUtc = zone == Zone::Utc;
  // Switched on last, so a thread that sees virtual mode also sees the seeded values.
  gVirtual = true;
}

void Clock::UseReal() { gVirtual = false; }
bool Clock::isVirtual() { return gVirtual; }

void Clock::AdvanceVirtual(double seconds) {
  // Rounds to the nearest microsecond, so 1/60 s advances by 16667 rather than 16666.
  const auto us = static_cast<int64_t>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
  gVirtualWall += us;
  gVirtualUnbiased += us;
}

void Clock::ShiftVirtualWall(double seconds) { gVirtualWall += static_cast<int64_t>(seconds * 1e6); }

}  // namespace engine
