// A replay recorded headless plays back in a window (stepped as a simulation) to the same summary
// and store, its full-screen ads included: the try gun of level 2, the run's second level, is taken
// through a rewarded video that ended by itself when recorded, and must end by itself in the window
// too. The network loads at once and the video is short, so the window runs few frames. Needs a
// display (xvfb-run) and skips without one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/drumlin/ReplaySupport.h"

namespace {

namespace fs = std::filesystem;
using namespace replay_support;

TEST(ReplayWindowTest, AHeadlessRecordingReplaysInAWindow) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY: the window test needs a display (try xvfb-run)";
  std::string templ = (fs::temp_directory_path() / "drumlin-replay-window-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(templ.data()));
  const fs::path dir = templ;
  const fs::path file = dir / "run.replay";
  setenv("DRUMLIN_MEDIATION_LOAD_LATENCY_MIN_SECONDS", "0.1", 1);
  setenv("DRUMLIN_MEDIATION_LOAD_LATENCY_MAX_SECONDS", "0.2", 1);
  setenv("DRUMLIN_MEDIATION_REWARDED_SECONDS", "2", 1);
  const GameRun recorded = Drumlin(dir, {"--headless", "--autoplay", "--levels", "2", "--seed", "3", "--data-dir",
                                         (dir / "a").string(), "--record", file.string()});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const GameRun replayed = Drumlin(dir, {"--replay", file.string(), "--data-dir", (dir / "b").string()});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  if (replayed.err.find("running headless") != std::string::npos)
    GTEST_SKIP() << "the game found no usable window on this display: " << replayed.err;
  const std::string summary = LineStarting(recorded.out, "autoplay: levels won 2");
  ASSERT_FALSE(summary.empty()) << recorded.out;
  ASSERT_NE(summary.find("rewarded 1/1"), std::string::npos) << summary;
  EXPECT_EQ(LineStarting(replayed.out, "autoplay: "), summary);
  EXPECT_EQ(Store(dir / "b"), Store(dir / "a"));
  for (const char* name : {"DRUMLIN_MEDIATION_LOAD_LATENCY_MIN_SECONDS", "DRUMLIN_MEDIATION_LOAD_LATENCY_MAX_SECONDS",
                           "DRUMLIN_MEDIATION_REWARDED_SECONDS"})
    unsetenv(name);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
