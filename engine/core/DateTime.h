#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

// A calendar date and time of day: 100-ns ticks counted from 0001-01-01 00:00:00 plus a kind that
// says whether the ticks are UTC, local time or unspecified. Its 64-bit binary form is the one the
// stored preferences use, so values written by earlier builds read back unchanged.
class DateTime {
 public:
  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
  static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr int64_t TicksPerDay = 24 * TicksPerHour;
  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t MaxTicks = 3'652'059 * TicksPerDay - 1;
  // 1970-01-01 00:00:00
  static constexpr int64_t UnixEpochTicks = 719'162 * TicksPerDay;

  static const DateTime MinValue;
  static const DateTime MaxValue;

  constexpr DateTime() = default;
  // Throws std::out_of_range when ticks lie outside [0, MaxTicks].
  explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  // Throws std::out_of_range for a field outside its calendar range.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
           DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
      : DateTime(year, month, day, hour, minute, second, 0, kind) {}

  // Local time now, by the wall clock (which the user may change).
  static DateTime Now();
  static DateTime UtcNow();
  // Local time now, by the unbiased clock (ignores changes of the device clock).
  static DateTime UnbiasedNow();
  static DateTime SpecifyKind(const DateTime& value, DateTimeKind kind) { return DateTime(value._ticks, kind); }

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  int64_t Ticks() const { return _ticks; }
  DateTimeKind Kind() const { return _kind; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>(_ticks / TicksPerHour % 24); }
  int Minute() const { return static_cast<int>(_ticks / TicksPerMinute % 60); }
  int Second() const { return static_cast<int>(_ticks / TicksPerSecond % 60); }
  int Millisecond() const { return static_cast<int>(_ticks / TicksPerMillisecond % 1000); }
  int DayOfWeek() const { return static_cast<int>((_ticks / TicksPerDay + 1) % 7); }  // 0 = Sunday
  int DayOfYear() const;
  DateTime Date() const { return DateTime(_ticks - _ticks % TicksPerDay, _kind); }

  // Throw std::out_of_range when the result leaves the calendar. Fractions round to the nearest tick.
  DateTime AddTicks(int64_t ticks) const;
  DateTime AddMilliseconds(double value) const { return AddScaled(value, TicksPerMillisecond); }
  DateTime AddSeconds(double value) const { return AddScaled(value, TicksPerSecond); }
  DateTime AddMinutes(double value) const { return AddScaled(value, TicksPerMinute); }
  DateTime AddHours(double value) const { return AddScaled(value, TicksPerHour); }
  DateTime AddDays(double value) const { return AddScaled(value, TicksPerDay); }

  // this minus earlier, ignoring kinds (like comparisons do).
  double SecondsSince(const DateTime& earlier) const {
    return static_cast<double>(_ticks - earlier._ticks) / static_cast<double>(TicksPerSecond);
  }
  double DaysSince(const DateTime& earlier) const {
    return static_cast<double>(_ticks - earlier._ticks) / static_cast<double>(TicksPerDay);
  }

  // Milliseconds from 1970-01-01 00:00:00 to this clock reading taken as it stands (no zone
  // conversion: a local value gives a local-clock stamp).
  double UnixMilliseconds() const {
    return static_cast<double>(_ticks - UnixEpochTicks) / static_cast<double>(TicksPerMillisecond);
  }

  // Unspecified counts as local here and as UTC in ToLocalTime; results clamp to the calendar.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;

  // Local: ticks of the same instant in UTC with the top bit set (negative UTC ticks wrap below
  // 2^62); UTC: ticks with the second-highest bit set; unspecified: bare ticks.
  int64_t ToBinary() const;
  // Reverses ToBinary (a local value comes back as local time); nullopt for data no value encodes.
  static std::optional<DateTime> FromBinary(int64_t data);

  // "yyyy-MM-dd HH:mm:ss.fff"
  std::string ToString() const;

  friend bool operator==(const DateTime& a, const DateTime& b) { return a._ticks == b._ticks; }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a._ticks <=> b._ticks; }

 private:
  struct Unchecked {};
  constexpr DateTime(int64_t ticks, DateTimeKind kind, Unchecked) : _ticks(ticks), _kind(kind) {}
  DateTime AddScaled(double value, int64_t scale) const;

  int64_t _ticks = 0;
  DateTimeKind _kind = DateTimeKind::Unspecified;
};

inline constexpr DateTime DateTime::MinValue{};
inline constexpr DateTime DateTime::MaxValue{DateTime::MaxTicks, DateTimeKind::Unspecified, DateTime::Unchecked{}};

}  // namespace engine
