#pragma once
#include "engine/core/DateTime.h"

// Millisecond time stamps counted from 1970-01-01 00:00:00, as doubles, and their differences in
// seconds. Ad and session timing stores these.
class Extension {
 public:
  Extension() = delete;

  // Milliseconds from 1970-01-01 00:00:00 to `date`, using the date's clock reading as it stands (no
  // time-zone conversion: a local date gives a local-clock stamp).
  static double ToJavaTimeStamp(const engine::DateTime& date);
  // The UTC date `javaTimeStamp` milliseconds after 1970-01-01 00:00:00 UTC. Throws
  // std::out_of_range for a stamp outside the calendar (years 1 to 9999).
  static engine::DateTime JavaTimeStampToDateTime(double javaTimeStamp);
  // Seconds from the old stamp to the new one; negative when the new one is earlier.
  static double DeltaSecond(double newTimestamp, double oldTimestamp);

  // Now, as a UTC stamp, by the unbiased clock (which ignores changes of the device clock). In
  // headless simulation it moves with the simulated frames.
  static double UnbiasedTimeStamp();
};
