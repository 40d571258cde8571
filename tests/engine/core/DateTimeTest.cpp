/*
 * Checks DateTime as a count of 100 ns ticks since 0001-01-01 plus a kind: calendar fields,
 * arithmetic, the 64-bit binary form, zone conversion and the current time. Zone-dependent tests
 * call Zone first, because local conversions follow the process-wide TZ variable, and the fixture
 * restores that variable afterwards. The binary form keeps the kind in the top two bits and stores
 * local times as their UTC instant, so its tests use fixed numbers as well as round trips. The
 * test of the current time runs on a virtual clock.
 */
#include "engine/core/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

#include "engine/core/Clock.h"
#include "support/EngineFixture.h"

namespace {

using engine::Clock;
using engine::DateTime;
using engine::DateTimeKind;

// Sets the process time zone for one test and puts the old one back, in a clean process.
class DateTimeTest : public testing_support::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    // Copied into a string, since a later setenv may invalidate the pointer that getenv returned.
    if (const char* tz = std::getenv("TZ")) _oldTz = tz;
    _hadTz = std::getenv("TZ") != nullptr;
  }
  void TearDown() override {
    // An unset TZ and an empty one mean different things to the C library, so the flag decides
    // between restoring the value and removing the variable.
    if (_hadTz)
      setenv("TZ", _oldTz.c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps its own parsed copy of the zone; without this call it could go on using
    // the test's zone.
    tzset();
    ProcessTest::TearDown();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::string _oldTz;
  bool _hadTz = false;
};

// 2024-01-02 03:04:05: 2023 whole years before 2024 hold 2023*365 + (505 - 20 + 5) leap days =
// 738885 days, plus one day into January = 738886 days = 63 839 750 400 s; with 3 h 4 min 5 s
// (11 045 s) that is 63 839 761 445 s = 638 397 614 450 000 000 ticks.
constexpr int64_t kTicks20240102030405 = 638'397'614'450'000'000;

TEST_F(DateTimeTest, FieldsOfConstructedDates) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
    int dayOfWeek, dayOfYear;
  };
  // Week days count from Sunday as 0, days of the year from 1. 29 February 2024 is 31 + 29 = 60,
  // and 1 March 2100 is 31 + 28 + 1 = 60 as well, because that year has no leap day.
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 0, 1, 1},            // a Monday
      {1970, 1, 1, 0, 0, 0, 0, 4, 1},         // a Thursday
      {2024, 2, 29, 23, 59, 58, 999, 4, 60},  // leap day
      {2024, 12, 31, 12, 0, 0, 0, 2, 366},
      {2100, 3, 1, 1, 2, 3, 4, 1, 60},  // 2100 is no leap year
      {9999, 12, 31, 23, 59, 59, 999, 5, 365},
  };
  for (const Case& c : cases) {
    const DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, DateTimeKind::Utc);
    // Names the date in each failure message, as the checks below are shared by all cases.
    SCOPED_TRACE(t.ToString());
    EXPECT_EQ(t.Year(), c.y);
    EXPECT_EQ(t.Month(), c.mo);
    EXPECT_EQ(t.Day(), c.d);
    EXPECT_EQ(t.Hour(), c.h);
    EXPECT_EQ(t.Minute(), c.mi);
    EXPECT_EQ(t.Second(), c.s);
    EXPECT_EQ(t.Millisecond(), c.ms);
    EXPECT_EQ(t.DayOfWeek(), c.dayOfWeek);
    EXPECT_EQ(t.DayOfYear(), c.dayOfYear);
    EXPECT_EQ(t.Kind(), DateTimeKind::Utc);
  }
  EXPECT_EQ(DateTime(2024, 1, 2, 3, 4, 5).Ticks(), kTicks20240102030405);
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
  EXPECT_EQ(DateTime::MinValue.Ticks(), 0);
  // A millisecond holds 10 000 ticks, so 9999 more after .999 reach the last tick before the year
  // 10000.
  EXPECT_EQ(DateTime::MaxValue, DateTime(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999));
}

TEST_F(DateTimeTest, InvalidDatesAndOverflowThrow) {
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime(2024, 13, 1), std::out_of_range);
  EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
  EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), std::out_of_range);
  // Raw tick counts are range-checked like calendar fields; the smallest valid one is 0.
  EXPECT_THROW(DateTime(-1), std::out_of_range);
  EXPECT_THROW(DateTime::MinValue.AddTicks(-1), std::out_of_range);
  EXPECT_THROW(DateTime::MaxValue.AddSeconds(1), std::out_of_range);
  // The product is far beyond int64_t, and converting such a double to an integer is undefined in
  // C++, so the range has to be checked before the conversion.
  EXPECT_THROW(DateTime::MinValue.AddDays(1e300), std::out_of_range);
}

TEST_F(DateTimeTest, ArithmeticAndDifferences) {
  const DateTime t(2024, 2, 28, 23, 0, 0);
  EXPECT_EQ(t.AddDays(1), DateTime(2024, 2, 29, 23, 0, 0));
  EXPECT_EQ(t.AddDays(2), DateTime(2024, 3, 1, 23, 0, 0));
  // 23:00 plus 90 minutes crosses midnight into the leap day.
  EXPECT_EQ(t.AddHours(1.5), DateTime(2024, 2, 29, 0, 30, 0));
  EXPECT_EQ(DateTime(2024, 1, 1).AddSeconds(-1), DateTime(2023, 12, 31, 23, 59, 59));
  // Half a millisecond is 5000 ticks: fractions are kept and not rounded to whole milliseconds.
  EXPECT_EQ(t.AddMilliseconds(0.5).Ticks() - t.Ticks(), 5000);
  // 23:00 minus 90 minutes is 21:30.
  EXPECT_EQ(t.AddMinutes(-90).Hour(), 21);
  EXPECT_EQ(t.AddDays(1).Kind(), t.Kind());
  EXPECT_DOUBLE_EQ(t.AddSeconds(12.25).SecondsSince(t), 12.25);
  // The difference is signed: the argument is subtracted, so a later one gives a negative result.
  EXPECT_DOUBLE_EQ(t.SecondsSince(t.AddDays(1)), -86400.0);
  EXPECT_DOUBLE_EQ(t.AddHours(36).DaysSince(t), 1.5);
  // The clock reading as it stands, whatever the kind: 1 704 164 645 s after 1970.
  EXPECT_DOUBLE_EQ(DateTime(2024, 1, 2, 3, 4, 5, 250, DateTimeKind::Local).UnixMilliseconds(), 1'704'164'645'250.0);
  EXPECT_DOUBLE_EQ(DateTime(1970, 1, 1).UnixMilliseconds(), 0.0);
  // One and a half seconds before the epoch; the count goes on below zero.
  EXPECT_DOUBLE_EQ(DateTime(1969, 12, 31, 23, 59, 58, 500).UnixMilliseconds(), -1500.0);
  EXPECT_EQ(t.Date(), DateTime(2024, 2, 28));
}

TEST_F(DateTimeTest, ComparisonsIgnoreKind) {
  const DateTime utc(kTicks20240102030405, DateTimeKind::Utc);
  const DateTime local(kTicks20240102030405, DateTimeKind::Local);
  EXPECT_EQ(utc, local);
  // With equal ticks the two kinds compare equal, and a single tick is enough to order them.
  EXPECT_LT(utc, local.AddTicks(1));
  EXPECT_GT(utc, DateTime::MinValue);
}

TEST_F(DateTimeTest, BinaryFormOfUtcAndUnspecified) {
  const DateTime utc(2024, 1, 2, 3, 4, 5, DateTimeKind::Utc);
  // ticks | 2^62 = 638397614450000000 + 4611686018427387904
  EXPECT_EQ(utc.ToBinary(), 5'250'083'632'877'387'904);
  // Unspecified sets no flag bits, so its binary form is the plain tick count.
  EXPECT_EQ(DateTime(2024, 1, 2, 3, 4, 5).ToBinary(), kTicks20240102030405);
  const auto back = DateTime::FromBinary(5'250'083'632'877'387'904);
  // Decoding can fail, so the result is tested before it is dereferenced.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Ticks(), kTicks20240102030405);
  EXPECT_EQ(back->Kind(), DateTimeKind::Utc);
  const auto bare = DateTime::FromBinary(kTicks20240102030405);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->Kind(), DateTimeKind::Unspecified);
}

// POSIX zone strings count hours west of Greenwich: "UTC-3" is three hours ahead of UTC.
TEST_F(DateTimeTest, BinaryFormOfLocalStoresTheUtcInstantWithTheTopBit) {
  const struct {
    const char* zone;
    int64_t binary;  // (2024-01-02 03:04:05 local as UTC ticks) - 2^63
  } cases[] = {
      {"UTC-3", -8'584'974'530'404'775'808},  // stored 00:04:05 UTC
      {"UTC+5", -8'584'974'242'404'775'808},  // stored 08:04:05 UTC
      {"UTC0", -8'584'974'422'404'775'808},
  };
  // The three numbers differ just by the offset. One hour is 36 000 000 000 ticks, so UTC-3 lies
  // 108 000 000 000 below the UTC0 value and UTC+5 lies 180 000 000 000 above it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    Zone(c.zone);
    const DateTime local(2024, 1, 2, 3, 4, 5, DateTimeKind::Local);
    EXPECT_EQ(local.ToBinary(), c.binary);
    const auto back = DateTime::FromBinary(c.binary);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Kind(), DateTimeKind::Local);
    EXPECT_EQ(back->Ticks(), kTicks20240102030405);
  }

  // Read in another zone, the same instant shows that zone's local time.
  Zone("UTC-3");
  // 03:04:05 three hours ahead of UTC is stored as 00:04:05 UTC; five hours behind UTC that
  // instant is 19:04:05 on the day before.
  const int64_t stored = DateTime(2024, 1, 2, 3, 4, 5, DateTimeKind::Local).ToBinary();
  Zone("UTC+5");
  EXPECT_EQ(*DateTime::FromBinary(stored), DateTime(2024, 1, 1, 19, 4, 5));
}

TEST_F(DateTimeTest, LocalBinaryFollowsDaylightSavingAndWrapsBeforeYearOne) {
  // Standard time is one hour ahead of UTC and summer time two, from the last Sunday in March to
  // the last Sunday in October. Noon is therefore 10:00 UTC in July and 11:00 UTC in January.
  Zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const DateTime summer(2024, 7, 1, 12, 0, 0, DateTimeKind::Local);
  const DateTime winter(2024, 1, 1, 12, 0, 0, DateTimeKind::Local);
  // Valid tick counts stay below 2^62, so this bit can be joined to them with a plain OR.
  constexpr int64_t kTopBit = static_cast<int64_t>(0x8000'0000'0000'0000ULL);
  EXPECT_EQ(summer.ToBinary(), DateTime(2024, 7, 1, 10, 0, 0).Ticks() | kTopBit);
  EXPECT_EQ(winter.ToBinary(), DateTime(2024, 1, 1, 11, 0, 0).Ticks() | kTopBit);
  EXPECT_EQ(*DateTime::FromBinary(summer.ToBinary()), summer);
  // 02:30 on 27 October happens twice; it is taken as standard time (01:30 UTC).
  EXPECT_EQ(DateTime(2024, 10, 27, 2, 30, 0, DateTimeKind::Local).ToBinary(),
            DateTime(2024, 10, 27, 1, 30, 0).Ticks() | kTopBit);

  // West of Greenwich the same: 01:30 on 3 November is repeated, 02:30 on 10 March never happens.
  Zone("EST5EDT,M3.2.0,M11.1.0");
  constexpr int64_t kRepeated = -8'584'709'914'854'775'808;  // 2024-11-03 06:30 UTC
  constexpr int64_t kSkipped = -8'584'915'510'854'775'808;   // 2024-03-10 07:30 UTC
  // The standard offset is used: 01:30 + 5 h = 06:30 UTC, the second of the two passes. The first
  // would be 05:30 UTC.
  EXPECT_EQ(DateTime(2024, 11, 3, 1, 30, 0, DateTimeKind::Local).ToBinary(), kRepeated);
  EXPECT_EQ(*DateTime::FromBinary(kRepeated), DateTime(2024, 11, 3, 1, 30, 0));
  // The missing hour also gets the standard offset: 02:30 + 5 h = 07:30 UTC. Daylight time, four
  // hours behind UTC, applies at that instant, so reading it back gives 03:30 and this value does
  // not survive a round trip.
  EXPECT_EQ(DateTime(2024, 3, 10, 2, 30, 0, DateTimeKind::Local).ToBinary(), kSkipped);
  EXPECT_EQ(*DateTime::FromBinary(kSkipped), DateTime(2024, 3, 10, 3, 30, 0)) << "read back as daylight time";

  // 0001-01-01 00:30 at UTC+2 is 1.5 h before tick 0 in UTC: stored as 2^62 - 54e9 with the top bit.
  Zone("UTC-2");
  const DateTime early(1, 1, 1, 0, 30, 0, DateTimeKind::Local);
  // 1.5 h are 54 000 000 000 ticks. 2^62 - 54e9 - 2^63 is -2^62 - 54e9, the number below.
  EXPECT_EQ(early.ToBinary(), -4'611'686'072'427'387'904);
  // The stored ticks lie above MaxTicks here, so decoding has to recognise them as a wrapped
  // negative count instead of rejecting them.
  EXPECT_EQ(*DateTime::FromBinary(early.ToBinary()), early);
}

TEST_F(DateTimeTest, BinaryDataNoValueEncodesIsRejected) {
  EXPECT_FALSE(DateTime::FromBinary(DateTime::MaxTicks + 1));
  // Ticks just under 2^62 can stand for an instant before tick 0 in the local form, but with the
  // UTC bit they have no meaning and are refused.
  EXPECT_FALSE(DateTime::FromBinary(0x3FFF'FFFF'0000'0000LL | 0x4000'0000'0000'0000LL));
  EXPECT_TRUE(DateTime::FromBinary(DateTime::MaxTicks));
}

TEST_F(DateTimeTest, ConversionsBetweenUtcAndLocal) {
  Zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const DateTime utc(2024, 7, 1, 10, 0, 0, DateTimeKind::Utc);
  const DateTime local = utc.ToLocalTime();
  EXPECT_EQ(local.Kind(), DateTimeKind::Local);
  EXPECT_EQ(local, DateTime(2024, 7, 1, 12, 0, 0));
  EXPECT_EQ(local.ToUniversalTime(), utc);
  EXPECT_EQ(local.ToUniversalTime().Kind(), DateTimeKind::Utc);
  // A time that is already local is returned unshifted; a second conversion must not add the
  // offset again.
  EXPECT_EQ(local.ToLocalTime().Ticks(), local.Ticks());
  // Unspecified counts as local going to UTC and as UTC going to local.
  EXPECT_EQ(DateTime(2024, 7, 1, 12, 0, 0).ToUniversalTime(), utc);
  EXPECT_EQ(DateTime(2024, 7, 1, 10, 0, 0).ToLocalTime(), local);
  // Read as local time, midnight of the first day would fall an hour before tick 0 in UTC, which
  // no value can hold.
  EXPECT_EQ(DateTime::MinValue.ToUniversalTime(), DateTime::MinValue);  // clamps
}

TEST_F(DateTimeTest, NowReadsTheEngineClocks) {
  Zone("UTC-2");
  // 1704164645 s after 1970 = 2024-01-02 03:04:05 UTC; the zone is two hours ahead
  Clock::UseVirtual(1'704'164'645'000'000);
  EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
  EXPECT_EQ(DateTime::Now(), DateTime(2024, 1, 2, 5, 4, 5));
  EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
  EXPECT_EQ(DateTime::UnbiasedNow(), DateTime(2024, 1, 2, 5, 4, 5));
  EXPECT_EQ(DateTime::UnbiasedNow().Kind(), DateTimeKind::Local);

  Clock::ShiftVirtualWall(3600);  // the user moves the device clock
  // Advancing moves both readings by 1.5 s, while the shift of 3600 s above shows only in Now:
  // 05:04:05 becomes 06:04:06.5 there and 05:04:06.5 in UnbiasedNow.
  Clock::AdvanceVirtual(1.5);
  EXPECT_EQ(DateTime::Now(), DateTime(2024, 1, 2, 6, 4, 6, 500));
  EXPECT_EQ(DateTime::UnbiasedNow(), DateTime(2024, 1, 2, 5, 4, 6, 500));
}

}  // namespace
