#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/device/Reachability.h"
#include "engine/device/Vibrator.h"
#include "engine/settings/Settings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(VibratorTest, WithoutAHapticDeviceAVibrationIsLogged) {
  ASSERT_FALSE(Vibrator::hasHaptics());
  LogCapture log;
  Vibrator::Vibrate(50);
  Vibrator::Vibrate(200);
  Vibrator::Vibrate(0);
  Vibrator::Vibrate(-5);
  Vibrator::Vibrate(3'600'000);  // capped, as a phone caps a runaway request
  ASSERT_EQ(log.entries().size(), 3u);
  EXPECT_EQ(log.entries()[0].text, "Vibrate 50 ms");
  EXPECT_EQ(log.entries()[1].text, "Vibrate 200 ms");
  EXPECT_EQ(log.entries()[2].text, "Vibrate 10000 ms");
}

class ReachabilityTest : public testing_support::ProcessTest {};

TEST_F(ReachabilityTest, TheSettingAnswersUnlessForced) {
  EXPECT_TRUE(Reachability::isInternetReachable()) << "reachable unless told otherwise";
  Settings::Load({}, {{"DRUMLIN_INTERNET_REACHABLE", "false"}});
  EXPECT_FALSE(Reachability::isInternetReachable());
  Reachability::SetOverride(true);
  EXPECT_TRUE(Reachability::isInternetReachable());
  Reachability::SetOverride(std::nullopt);
  EXPECT_FALSE(Reachability::isInternetReachable());
}

}  // namespace
