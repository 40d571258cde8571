// The drumlin executable's command line, run as a player or a script runs it: exit statuses, bounds
// and what an autoplay run leaves in the store.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ServerProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;  // the exit status, or -1 when the program did not exit by itself
  std::string out, err;
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "drumlin-cli-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(templ.data()));
    dir = templ;
    // The test binary sits in the build folder's tests/, the game in the build folder.
    program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "drumlin";
    ASSERT_TRUE(fs::exists(program)) << program << " is not built";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Runs drumlin with `args` and its own data and settings folders; `display` false hides any display.
  Result Run(std::vector<std::string> args, bool display = true) {
    args.insert(args.begin(), program.string());
    args.push_back("--data-dir");
    args.push_back((dir / "data").string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view var = *e;
      if (var.starts_with("XDG_CONFIG_HOME=")) continue;
      if (!display && (var.starts_with("DISPLAY=") || var.starts_with("WAYLAND_DISPLAY="))) continue;
      env.emplace_back(var);
    }
    env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path out = dir / "stdout", err = dir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Result r;
    if (spawned != 0) {
      ADD_FAILURE() << "cannot run " << program << ": " << std::strerror(spawned);
      return r;
    }
    // Below ctest's own time-out, so that a run that never ends says so, with what it printed.
    r.status = testing_support::WaitAtMost(pid, 90);
    if (r.status == testing_support::kStillRunning) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      ADD_FAILURE() << "the game did not end within 90 s; killed";
    }
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
  }

  fs::path dir;
  fs::path program;
};

TEST_F(CommandLineTest, NumbersOutsideTheirRangeAreRefusedWithStatusTwo) {
  const std::vector<std::vector<std::string>> table = {{"--level", "0"},
                                                       {"--level", "-1"},
                                                       {"--level", "10000"},
                                                       {"--level", "2147483647"},
                                                       {"--level", "99999999999"},
                                                       {"--autoplay", "--levels", "0"},
                                                       {"--autoplay", "--levels", "10000"},
                                                       {"--frames", "0"},
                                                       {"--frames", "1000000001"},
                                                       {"--seed", "-1"},
                                                       {"--seed", "18446744073709551616"}};
  for (const auto& args : table) {
    const std::string flag = args[args.size() - 2];
    SCOPED_TRACE(flag + " " + args.back());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("drumlin: " + flag + ": expected a whole number from "), std::string::npos) << r.err;
    // Nothing was stored.
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.sqlite3"));
  }
}

TEST_F(CommandLineTest, TheHighestLevelStartsAndPlays) {
  const Result r = Run({"--headless", "--level", "9999", "--frames", "3", "--verbose"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Set current Level 9999"), std::string::npos);
}

// Level 5 is a boss level whose win grants a gun: the run ends once level 6 is stored and started,
// and the summary names the boss once with its count.
TEST_F(CommandLineTest, AnAutoplayRunStopsOnceItsLastWinIsStored) {
  const Result r = Run({"--headless", "--autoplay", "--levels", "1", "--level", "5", "--seed", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("level 5: won after "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bosses met: Boss_Giant (1); player -1 (offline); ads: "), std::string::npos) << r.out;
  const std::string log = ReadFile(dir / "data" / "drumlin.log");
  EXPECT_NE(log.find("Set current Level 6\n"), std::string::npos);
  EXPECT_NE(log.find("Setup map 6\n"), std::string::npos);
}

// With a game-services server, the first run registers the player and says so; the next run on the
// same data keeps the id and does not register again.
TEST_F(CommandLineTest, AnAutoplayRunRegistersThePlayerWithTheServerOnce) {
  testing_support::ServerProcess server;
  ASSERT_FALSE(server.url().empty());
  setenv("DRUMLIN_SERVER_URL", server.url().c_str(), 1);
  const Result first = Run({"--headless", "--autoplay", "--levels", "1", "--seed", "1"});
  const Result second = Run({"--headless", "--autoplay", "--levels", "1", "--seed", "1"});
  unsetenv("DRUMLIN_SERVER_URL");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("; player 1; ads: "), std::string::npos) << first.out;
  EXPECT_NE(second.out.find("; player 1; ads: "), std::string::npos) << second.out;
  EXPECT_EQ(server.CountLines("POST /v3/games/players 200"), 1) << server.Log();
  EXPECT_EQ(server.CountLines("GET /v4/games/players/audiencewelfare?playerId=1 200"), 2) << server.Log();
}

// A server that takes the connection and never answers holds nothing up: the run plays its level,
// the registration times out, and the summary says the player has no id yet.
TEST_F(CommandLineTest, AServerThatNeverAnswersLeavesTheRunPlayingOffline) {
  testing_support::ServerProcess server;
  server.Pause();
  setenv("DRUMLIN_SERVER_URL", server.url().c_str(), 1);
  setenv("DRUMLIN_HTTP_TIMEOUT_MS", "200", 1);
  const Result r = Run({"--headless", "--autoplay", "--levels", "1", "--seed", "1"});
  unsetenv("DRUMLIN_SERVER_URL");
  unsetenv("DRUMLIN_HTTP_TIMEOUT_MS");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("level 1: won after "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; player -1 (offline); ads: "), std::string::npos) << r.out;
}

TEST_F(CommandLineTest, AScreenshotWithNoWindowToTakeItFromEndsWithStatusOne) {
  const fs::path shot = dir / "shot.png";
  const Result r = Run({"--frames", "3", "--screenshot", shot.string()}, false);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("--screenshot"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(shot));
}

// The ads part of an autoplay summary, "interstitials N/M, rewarded N/M, banner shown|none".
struct AdCounts {
  int interstitialsShown = -1, interstitialsAsked = -1, rewardedEarned = -1, rewardedAsked = -1;
  std::string banner;
};

AdCounts AdsOf(const std::string& out) {
  AdCounts c;
  const size_t at = out.find("; ads: interstitials ");
  if (at == std::string::npos) return c;
  char banner[16] = {};
  std::sscanf(out.c_str() + at, "; ads: interstitials %d/%d, rewarded %d/%d, banner %15s", &c.interstitialsShown,
              &c.interstitialsAsked, &c.rewardedEarned, &c.rewardedAsked, banner);
  c.banner = banner;
  return c;
}

// From a fresh data folder, twelve levels with the default mediation profile show interstitials, earn a
// rewarded video for a try gun and show the banner; the same seed gives the same summary.
TEST_F(CommandLineTest, AnAutoplayDemoShowsEveryKindOfAd) {
  const Result r = Run({"--headless", "--autoplay", "--levels", "12", "--seed", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const AdCounts ads = AdsOf(r.out);
  EXPECT_GE(ads.interstitialsShown, 1) << r.out;
  EXPECT_GE(ads.rewardedEarned, 1) << r.out;
  EXPECT_EQ(ads.banner, "shown") << r.out;
  EXPECT_NE(r.out.find("autoplay: levels won 12, lost 0,"), std::string::npos) << r.out;
  fs::remove_all(dir / "data");
  const Result again = Run({"--headless", "--autoplay", "--levels", "12", "--seed", "1"});
  const auto summary = [](const std::string& out) { return out.substr(out.find("autoplay: ")); };
  EXPECT_EQ(summary(again.out).substr(0, summary(again.out).find('\n')),
            summary(r.out).substr(0, summary(r.out).find('\n')));
}

// With nothing filling, all twelve levels still finish, nothing is shown, and the only complaints are the
// network's no-fill lines.
TEST_F(CommandLineTest, WithAFillRateOfZeroTheDemoFinishesWithoutAds) {
  fs::create_directories(dir / "config" / "drumlin");
  std::ofstream(dir / "config" / "drumlin" / "settings.json") << R"({"mediation_fill_rate": 0})";
  const Result r = Run({"--headless", "--autoplay", "--levels", "12", "--seed", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("autoplay: levels won 12, lost 0,"), std::string::npos) << r.out;
  const AdCounts ads = AdsOf(r.out);
  EXPECT_EQ(ads.interstitialsShown, 0) << r.out;
  EXPECT_GT(ads.interstitialsAsked, 0) << r.out;
  EXPECT_EQ(ads.rewardedEarned, 0) << r.out;
  EXPECT_EQ(ads.banner, "none") << r.out;
  std::istringstream log(ReadFile(dir / "data" / "drumlin.log"));
  int noFill = 0;
  for (std::string line; std::getline(log, line);) {
    if (!line.starts_with("error")) continue;
    ADD_FAILURE() << line;
  }
  const std::string text = ReadFile(dir / "data" / "drumlin.log");
  for (size_t at = 0; (at = text.find("failed to load with error code: NoFill", at)) != std::string::npos; ++at)
    ++noFill;
  EXPECT_GT(noFill, 0);
}

}  // namespace
