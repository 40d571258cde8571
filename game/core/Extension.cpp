/*
 * Converts between dates and millisecond stamps by way of ticks counted from the Unix epoch.
 */
#include "game/core/Extension.h"

#include "engine/core/Clock.h"

using engine::DateTime;
using engine::DateTimeKind;

double Extension::ToJavaTimeStamp(const DateTime& date) {
  // Dividing as doubles keeps fractions of a millisecond.
  return static_cast<double>(date.Ticks() - DateTime::UnixEpochTicks) /
         static_cast<double>(DateTime::TicksPerMillisecond);
}

DateTime Extension::JavaTimeStampToDateTime(double javaTimeStamp) {
  return DateTime(DateTime::UnixEpochTicks, DateTimeKind::Utc).AddMilliseconds(javaTimeStamp);
}

double Extension::DeltaSecond(double newTimestamp, double oldTimestamp) {
  // Stamps 5000 and 2000 give 3 seconds; a stamp outside the calendar throws here too.
  return JavaTimeStampToDateTime(newTimestamp).SecondsSince(JavaTimeStampToDateTime(oldTimestamp));
}

// The clocks count microseconds since 1970 UTC already.
double Extension::UnbiasedTimeStamp() { return static_cast<double>(engine::Clock::UnbiasedMicros()) / 1000.0; }
