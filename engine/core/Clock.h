#pragma once
#include <cstdint>

namespace engine {

// The three clocks the game reads. Values are microseconds since 1970-01-01 00:00:00 UTC.
// In a simulation (headless, or a fixed-step window) all of them are virtual and advance only with
// simulated frames, so an hour of timing runs in milliseconds and a seeded run is reproducible.
class Clock {
 public:
  // The device's wall clock (the user may change it).
  static int64_t WallMicros();
  // Advances with real elapsed time only and ignores changes of the device clock. It reads as the
  // wall time at start-up plus the elapsed time since.
  static int64_t UnbiasedMicros();
  // Offset of local time from UTC at the given UTC instant, in microseconds (east positive).
  static int64_t LocalOffsetMicros(int64_t utcMicros);

  // Where virtual local time is: the device's time zone, or UTC (a seeded run, whose times of day
  // must not depend on the machine's zone).
  enum class Zone { Device, Utc };
  // Switches all clocks to virtual time, starting at the given wall time.
  static void UseVirtual(int64_t startWallMicros, Zone zone = Zone::Device);
  static void UseReal();
  static bool isVirtual();
  // Moves the virtual clocks on by elapsed seconds (the headless frame driver calls this).
  static void AdvanceVirtual(double seconds);
  // Simulates the user changing the device clock: moves the wall clock only.
  static void ShiftVirtualWall(double seconds);
};

}  // namespace engine
