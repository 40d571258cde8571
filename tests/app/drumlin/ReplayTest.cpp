// Replays, run as a player's bug report would be: a recorded run played back headless reaches the same
// summary and the same store; a damaged file or one of another version is refused with status 2.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/drumlin/ReplaySupport.h"

namespace {

namespace fs = std::filesystem;
using namespace replay_support;

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "drumlin-replay-test-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(templ.data()));
    dir = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

// Two recordings: the bot at its novice skill (its own draws, misses, a slower thumb) for 10 levels,
// whose replay has no bot driving, only the recorded touches; and a person's taps on level 1's
// balloons. Each replay ends on the recorded run's summary line and store.
TEST_F(ReplayTest, ARecordedRunReplaysToTheSameSummaryAndStore) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* summary;
  };
  const Case cases[] = {
      {"a ten-level novice autoplay",
       {"--autoplay", "--levels", "10", "--seed", "7", "--level", "3", "--autoplay-skill", "novice"},
       "autoplay: levels won 10"},
      {"a person's taps",
       {"--frames", "600", "--seed", "2", "--click", "260,370@200", "--click", "357,365@230", "--click", "462,370@260",
        "--click", "50,735@300", "--click", "670,735@330"},
       "drumlin: ran 600 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "run.replay";
    std::vector<std::string> record = {"--headless", "--data-dir", (dir / "a").string(), "--record", file.string()};
    record.insert(record.end(), c.args.begin(), c.args.end());
    fs::remove_all(dir / "a");
    fs::remove_all(dir / "b");
    const GameRun recorded = Drumlin(dir, record);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const GameRun replayed =
        Drumlin(dir, {"--headless", "--replay", file.string(), "--data-dir", (dir / "b").string()});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const std::string summary = LineStarting(recorded.out, c.summary);
    ASSERT_FALSE(summary.empty()) << recorded.out;
    EXPECT_EQ(LineStarting(replayed.out, summary.substr(0, 9)), summary);
    const std::string store = Store(dir / "a");
    EXPECT_FALSE(store.empty());
    EXPECT_EQ(Store(dir / "b"), store);
  }
}

TEST_F(ReplayTest, DamagedOrForeignFilesAreRefusedWithStatusTwo) {
  const fs::path file = dir / "run.replay";
  ASSERT_EQ(Drumlin(dir, {"--headless", "--frames", "120", "--click", "360,900@60", "--seed", "1", "--data-dir",
                          (dir / "a").string(), "--record", file.string()})
                .status,
            0);
  const std::string good = ReadText(file);
  ASSERT_GT(good.size(), 40u);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  std::string otherVersion = good, flipped = good;
  otherVersion[14] = 9;  // the version follows the 14-byte mark
  flipped[good.size() / 2] ^= 0x40;
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() - 3), "damaged"},
      {"a byte changed", flipped, "damaged"},
      {"another version", otherVersion, "another version of the game"},
      {"not a replay", "hello, world\n", "not a Drumlin replay"},
      {"empty", "", "not a Drumlin replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / "bad.replay", std::ios::binary | std::ios::trunc) << c.bytes;
    const GameRun r = Drumlin(dir, {"--headless", "--replay", (dir / "bad.replay").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("drumlin: --replay "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(Drumlin(dir, {"--headless", "--replay", (dir / "missing.replay").string()}).status, 2);
  EXPECT_EQ(Drumlin(dir, {"--headless", "--replay", file.string(), "--seed", "2"}).status, 2);
  EXPECT_EQ(Drumlin(dir, {"--record", file.string(), "--frames", "3"}).status, 2) << "a real-time window";
}

}  // namespace
