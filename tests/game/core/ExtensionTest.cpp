/*
 * Checks conversions between DateTime and stamps counted in milliseconds from the start of 1970,
 * and the difference of two stamps in seconds. The first two tests are value tables that need no
 * engine; the last runs one on a virtual clock to see how the unbiased and wall stamps move.
 */
#include <stdexcept>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "game/core/Extension.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(ExtensionTest, DatesBecomeMillisecondStampsFromTheirClockReading) {
  struct Case {
    DateTime date;
    double stamp;
  };
  // Dates before 1970 give negative stamps, and fractions of a millisecond are kept: 5 ticks of
  // 100 ns are 0.0005 ms.
  const Case cases[] = {
      {DateTime(1970, 1, 1), 0},
      {DateTime(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc), 0},
      {DateTime(1970, 1, 1, 0, 0, 1, 500), 1500},
      {DateTime(1969, 12, 31, 23, 59, 59), -1000},
      {DateTime(2024, 2, 29, 12, 0, 0, DateTimeKind::Utc), 1709208000000.0},
      // A local date is taken as it reads, whatever the machine's time zone.
      {DateTime(2024, 2, 29, 12, 0, 0, DateTimeKind::Local), 1709208000000.0},
      {DateTime(1970, 1, 1).AddTicks(5), 0.0005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.ToString());
    EXPECT_DOUBLE_EQ(Extension::ToJavaTimeStamp(c.date), c.stamp);
  }
}

TEST(ExtensionTest, StampsBecomeUtcDatesAndDifferencesInSeconds) {
  const DateTime d = Extension::JavaTimeStampToDateTime(1709208000123.0);
  EXPECT_EQ(d.Kind(), DateTimeKind::Utc);
  // The expected date is built without a kind, so the UTC kind needs its own check above.
  EXPECT_EQ(d, DateTime(2024, 2, 29, 12, 0, 0, 123));
  // One day and half a millisecond before 1970 must survive the round trip with both sign and
  // fraction intact.
  EXPECT_DOUBLE_EQ(Extension::ToJavaTimeStamp(Extension::JavaTimeStampToDateTime(-86400000.5)), -86400000.5);

  struct Case {
    double newer, older, seconds;
  };
  // The sign follows the argument order: 0 against an older stamp of 1500 gives -1.5, not 1.5.
  for (const Case& c : {Case{1500, 0, 1.5}, Case{0, 1500, -1.5}, Case{1709208001500.0, 1709208000000.0, 1.5},
                        Case{1709208000000.0, 1709208000000.0, 0}, Case{86400000.0 * 365, 0, 86400.0 * 365}}) {
    EXPECT_DOUBLE_EQ(Extension::DeltaSecond(c.newer, c.older), c.seconds) << c.newer << " - " << c.older;
  }
  // Beyond the calendar: an error, not a wrapped date.
  EXPECT_THROW(Extension::JavaTimeStampToDateTime(1e18), std::out_of_range);
  // A double could hold this difference of 1e14 seconds, yet the call must refuse it.
  EXPECT_THROW(Extension::DeltaSecond(0, -1e17), std::out_of_range);
}

TEST(ExtensionClockTest, StampsMoveWithTheVirtualClock) {
  EngineConfig config;
  // The clock start is in microseconds, so the stamp expected below is this value divided by 1000.
  config.virtualClockStart = 1797998400000000;  // 2026-12-23 04:00:00 UTC
  Engine::Init(config);
  SceneManager::CreateScene("Clock");
  const double start = Extension::UnbiasedTimeStamp();
  EXPECT_DOUBLE_EQ(start, 1797998400000.0);
  EXPECT_DOUBLE_EQ(Extension::ToJavaTimeStamp(DateTime::UtcNow()), start);

  Engine::RunFrames(60);  // one simulated second, rounded to whole microseconds per frame
  // A frame rounded to 16667 microseconds makes 60 frames last 1.00002 s, well within the
  // tolerance.
  EXPECT_NEAR(Extension::DeltaSecond(Extension::UnbiasedTimeStamp(), start), 1.0, 1e-4);

  // The user moving the device clock moves the wall stamp only.
  const double unbiased = Extension::UnbiasedTimeStamp();
  // No frame runs between these readings and the checks below, so the shift of 3600 seconds is the
  // sole change.
  const double wall = Extension::ToJavaTimeStamp(DateTime::UtcNow());
  Clock::ShiftVirtualWall(3600);
  EXPECT_DOUBLE_EQ(Extension::UnbiasedTimeStamp(), unbiased);
  EXPECT_DOUBLE_EQ(Extension::DeltaSecond(Extension::ToJavaTimeStamp(DateTime::UtcNow()), wall), 3600.0);
  // This test has no fixture, so it must stop the engine it started.
  Engine::Shutdown();
}

}  // namespace
