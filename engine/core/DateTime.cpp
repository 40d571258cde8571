/*
 * Implements a date-time as a count of 100 ns ticks from 0001-01-01, tagged local, UTC or
 * unspecified. Calendar fields come from day counts based on 1970, shifted by kUnixEpochDays. Zone
 * offsets come from Clock, so virtual time applies here too. Going from UTC to local takes one
 * offset lookup, while local to UTC goes through OffsetAtLocal, because a wall time can occur
 * twice or not at all. The two constructors below and the Add functions throw outside the
 * calendar; reading the clock and converting zones clamp instead.
 */
#include "engine/core/DateTime.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/Clock.h"

namespace engine {
namespace {

constexpr int64_t kUnixEpochDays = DateTime::UnixEpochTicks / DateTime::TicksPerDay;
// The top two bits of the binary form hold the kind and the low 62 bits the ticks; kTicksCeiling
// is 2^62, one past the largest value those bits can hold.
constexpr uint64_t kLocalMask = 0x8000'0000'0000'0000ULL;
constexpr uint64_t kUtcMask = 0x4000'0000'0000'0000ULL;
constexpr int64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFLL;
constexpr int64_t kTicksCeiling = 0x4000'0000'0000'0000LL;

struct Civil {
  int year;
  int month;
  int day;
};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468
  // gives 0.
  return era * 146097 + doe - 719468;
}

Civil CivilFromDays(int64_t z) {
  // Moves the origin to 0000-03-01, the start of a 400-year era of 146097 days, undoing the last
  // step of DaysFromCivil.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out of doe first, so that dividing by 365 gives the right year even on the
  // last days of a leap year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

Civil CivilOf(int64_t ticks) { return CivilFromDays(ticks / DateTime::TicksPerDay - kUnixEpochDays); }

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  // Truncation gives -3 for -7 / 2; the remainder and the differing signs then lower it to -4.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Local-time offset, in ticks, at an instant given as UTC ticks.
int64_t OffsetAtUtc(int64_t utcTicks) {
  const int64_t micros = FloorDiv(utcTicks - DateTime::UnixEpochTicks, 10);
  return Clock::LocalOffsetMicros(micros) * 10;
}

// Offset in force at a local wall time. The offsets a day before and a day after are the only
// candidates (no zone changes twice within a day); a candidate fits when the instant it gives maps
// back onto the same wall time. A wall time repeated by a change (both fit) or skipped by one
// (neither fits) takes the smaller offset, the standard time, as .NET does.
int64_t OffsetAtLocal(int64_t localTicks) {
  // The wall time is used as if it were UTC, which is close enough because a day exceeds any zone
  // offset.
  const int64_t before = OffsetAtUtc(localTicks - DateTime::TicksPerDay);
  const int64_t after = OffsetAtUtc(localTicks + DateTime::TicksPerDay);
  if (before == after) return before;
  const bool beforeFits = OffsetAtUtc(localTicks - before) == before;
  const bool afterFits = OffsetAtUtc(localTicks - after) == after;
  if (beforeFits != afterFits) return beforeFits ? before : after;
  // When clocks go from +1 h to +2 h at 01:00 UTC, 02:30 is skipped: +1 h leads to 01:30 UTC,
  // where +2 h holds, and +2 h leads to 00:30 UTC, where +1 h holds. Neither fits, so +1 h is
  // taken.
  return before < after ? before : after;
}

int64_t Clamp(int64_t ticks) { return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks); }

int64_t MicrosToTicks(int64_t unixMicros) { return DateTime::UnixEpochTicks + unixMicros * 10; }

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : _ticks(ticks), _kind(kind) {
  if (ticks < 0 || ticks > MaxTicks) throw std::out_of_range(fmt::format("DateTime: ticks {} out of range", ticks));
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : _kind(kind) {
  // Year and month are tested before DaysInMonth runs, because it throws its own error for a bad
  // month. Second 60 is rejected, so leap seconds cannot be expressed.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
    throw std::out_of_range(fmt::format("DateTime: {:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} is not a valid date-time",
                                        year, month, day, hour, minute, second, millisecond));
  }
  const int64_t days = DaysFromCivil(year, month, day) + kUnixEpochDays;
  _ticks = days * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute + second * TicksPerSecond +
           millisecond * TicksPerMillisecond;
}

DateTime DateTime::Now() {
  const int64_t utc = MicrosToTicks(Clock::WallMicros());
  return DateTime(Clamp(utc + OffsetAtUtc(utc)), DateTimeKind::Local, Unchecked{});
}

DateTime DateTime::UtcNow() {
  return DateTime(Clamp(MicrosToTicks(Clock::WallMicros())), DateTimeKind::Utc, Unchecked{});
}

DateTime DateTime::UnbiasedNow() {
  const int64_t utc = MicrosToTicks(Clock::UnbiasedMicros());
  // The offset is looked up at the unbiased instant, so changing the device clock does not alter
  // it.
  return DateTime(Clamp(utc + OffsetAtUtc(utc)), DateTimeKind::Local, Unchecked{});
}

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw std::out_of_range(fmt::format("DateTime: month {} out of range", month));
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DateTime::Year() const { return CivilOf(_ticks).year; }
int DateTime::Month() const { return CivilOf(_ticks).month; }
int DateTime::Day() const { return CivilOf(_ticks).day; }

int DateTime::DayOfYear() const {
  const Civil c = CivilOf(_ticks);
  return static_cast<int>(DaysFromCivil(c.year, c.month, c.day) - DaysFromCivil(c.year, 1, 1)) + 1;
}

DateTime DateTime::AddTicks(int64_t ticks) const {
  // Compares with the room left up to MaxTicks, because adding first could overflow.
  if ((ticks > 0 && _ticks > MaxTicks - ticks) || (ticks < 0 && _ticks < -ticks)) {
    throw std::out_of_range(fmt::format("DateTime: adding {} ticks to {} leaves the calendar", ticks, ToString()));
  }
  return DateTime(_ticks + ticks, _kind, Unchecked{});
}

DateTime DateTime::AddScaled(double value, int64_t scale) const {
  const double ticks = std::round(value * static_cast<double>(scale));
  // Written as a negated comparison so that NaN is rejected as well; the cast below is undefined
  // for NaN and for values beyond int64_t.
  if (!(std::fabs(ticks) <= static_cast<double>(MaxTicks))) {
    throw std::out_of_range(fmt::format("DateTime: adding {} leaves the calendar", value));
  }
  return AddTicks(static_cast<int64_t>(ticks));
}

DateTime DateTime::ToUniversalTime() const {
  // An unspecified time is treated as local here, but as UTC in ToLocalTime, so converting one
  // there and back need not return the same ticks.
  if (_kind == DateTimeKind::Utc) return *this;
  return DateTime(Clamp(_ticks - OffsetAtLocal(_ticks)), DateTimeKind::Utc, Unchecked{});
}

DateTime DateTime::ToLocalTime() const {
  if (_kind == DateTimeKind::Local) return *this;
  return DateTime(Clamp(_ticks + OffsetAtUtc(_ticks)), DateTimeKind::Local, Unchecked{});
}

int64_t DateTime::ToBinary() const {
  switch (_kind) {
    case DateTimeKind::Local: {
      // A local time is stored as its UTC instant, so FromBinary shows it in the zone in force
      // where it is read.
      int64_t stored = _ticks - OffsetAtLocal(_ticks);
      // Wraps a negative count below 2^62 to keep it clear of the kind bits: -1 becomes 2^62 - 1,
      // which FromBinary turns back into -1.
      if (stored < 0) stored += kTicksCeiling;
      return static_cast<int64_t>(static_cast<uint64_t>(stored) | kLocalMask);
    }
    case DateTimeKind::Utc: return static_cast<int64_t>(static_cast<uint64_t>(_ticks) | kUtcMask);
    case DateTimeKind::Unspecified: break;
  }
  return _ticks;
}

std::optional<DateTime> DateTime::FromBinary(int64_t data) {
  const auto bits = static_cast<uint64_t>(data);
  if (bits & kLocalMask) {
    int64_t ticks = data & kTicksMask;
    // A local time just after 0001-01-01 east of UTC had negative UTC ticks, stored wrapped.
    if (ticks > kTicksCeiling - TicksPerDay) ticks -= kTicksCeiling;
    // A negative count has no calendar date, so the offset is looked up at the calendar's first
    // instant instead.
    const int64_t offset = OffsetAtUtc(Clamp(ticks));
    ticks += offset;
    // A zone west of UTC can push the sum below zero; adding a day keeps the time of day, so one
    // hour before the start becomes 23:00 on 0001-01-01.
    if (ticks < 0) ticks += TicksPerDay;
    if (ticks < 0 || ticks > MaxTicks) return std::nullopt;
    return DateTime(ticks, DateTimeKind::Local, Unchecked{});
  }
  const int64_t ticks = data & kTicksMask;
  // The 62 bits can hold more than the calendar does, so foreign data may fail here and yields no
  // value rather than an exception.
  if (ticks > MaxTicks) return std::nullopt;
  return DateTime(ticks, (bits & kUtcMask) ? DateTimeKind::Utc : DateTimeKind::Unspecified, Unchecked{});
}

// Leaves out the kind and cuts off ticks below a millisecond, so different values can give the
// same text.
std::string DateTime::ToString() const {
  const Civil c = CivilOf(_ticks);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", c.year, c.month, c.day, Hour(), Minute(), Second(),
                     Millisecond());
}

}  // namespace engine
