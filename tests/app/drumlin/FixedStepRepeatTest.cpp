// A fixed-step window run is a simulation: the same command gives the same frames, byte for byte.
// Runs the game itself (the drumlin binary of this build) twice in a window, so it needs a display
// (DISPLAY set, for example under xvfb-run) and skips without one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The game binary sits in the build folder, one level above the test binaries.
fs::path GameBinary() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path().parent_path() / "drumlin";
}

std::vector<char> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GameRun {
  int status = -1;
  std::vector<char> picture;
  std::string output;
};

// One run of the game with a fresh data folder; stdout and stderr go to a file kept for the failure text.
GameRun RunGame(const fs::path& binary, const fs::path& scratch, const std::string& tag,
                const std::vector<std::string>& args) {
  const fs::path data = scratch / (tag + "-data");
  const fs::path picture = scratch / (tag + ".png");
  const fs::path output = scratch / (tag + ".txt");
  fs::create_directories(data);
  std::vector<std::string> argv = {binary.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  for (const char* a : {"--data-dir", data.c_str(), "--screenshot", picture.c_str()}) argv.emplace_back(a);
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  GameRun run;
  pid_t child = 0;
  const int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.picture = ReadAll(picture);
  const std::vector<char> text = ReadAll(output);
  run.output.assign(text.begin(), text.end());
  return run;
}

// The frame summary line ("drumlin: ran 200 frames ... with N objects"), without the machine time.
std::string Summary(const std::string& output) {
  const size_t at = output.find("drumlin: ran ");
  return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

// Every clock of a fixed-step window run moves with its frames; a seeded start also fixes the zone, so
// local times of day repeat on a machine in another zone. A real-time window keeps the real clocks.
TEST(FixedStepRepeatTest, AFixedStepWindowRunsOnVirtualClocks) {
  const char* oldTz = std::getenv("TZ");
  const std::string keptTz = oldTz ? oldTz : "";
  setenv("TZ", "UTC-5", 1);
  tzset();
  using engine::Clock;
  using engine::DateTime;
  engine::EngineConfig config;
  config.mode = engine::RunMode::Window;
  config.fixedStep = true;
  config.virtualClockStart = 1'704'164'645'000'000;  // 2024-01-02 03:04:05 UTC
  engine::Engine::Init(config);
  engine::SceneManager::CreateScene("Clocks");
  EXPECT_TRUE(engine::Engine::simulated());
  EXPECT_TRUE(Clock::isVirtual());
  EXPECT_EQ(DateTime::Now(), DateTime(2024, 1, 2, 3, 4, 5)) << "local time is UTC, not the machine's zone";
  engine::Engine::RunFrames(90);
  EXPECT_EQ(Clock::WallMicros(), config.virtualClockStart + 90 * 16'667);
  EXPECT_EQ(Clock::UnbiasedMicros(), Clock::WallMicros());
  EXPECT_DOUBLE_EQ(engine::Time::realtimeSinceStartup(), engine::Time::unscaledTime());
  EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 1.5, 1e-5);
  engine::Engine::Shutdown();

  config.fixedStep = false;
  engine::Engine::Init(config);
  EXPECT_FALSE(engine::Engine::simulated());
  EXPECT_FALSE(Clock::isVirtual());
  engine::Engine::Shutdown();
  engine::Engine::Init({});
  EXPECT_TRUE(Clock::isVirtual()) << "headless";
  EXPECT_DOUBLE_EQ(DateTime::Now().SecondsSince(DateTime::UtcNow()), 5 * 3600.0) << "an unseeded run keeps the zone";
  engine::Engine::Shutdown();
  if (oldTz)
    setenv("TZ", keptTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(FixedStepRepeatTest, TheSameCommandGivesTheSameScreenshot) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY: the window test needs a display (try xvfb-run)";
  const fs::path binary = GameBinary();
  ASSERT_TRUE(fs::is_regular_file(binary)) << "the game binary is built next to the tests: " << binary;
  const fs::path scratch = fs::temp_directory_path() / ("drumlin-repeat-" + std::to_string(::getpid()));
  fs::create_directories(scratch);

  // The boot bar, the background load of the main scene, the sky pick and level layout (both seeded
  // from the clock), taps that fire and pop balloons, and the ad continuations they start.
  const std::vector<std::string> args = {"--fixed-step", "--seed",  "5",          "--level", "1",          "--frames",
                                         "200",          "--click", "360,385@60", "--click", "260,390@90", "--click",
                                         "447,395@120",  "--click", "64,720@150", "--click", "640,725@170"};
  const GameRun first = RunGame(binary, scratch, "first", args);
  const GameRun second = RunGame(binary, scratch, "second", args);
  if (first.output.find("running headless") != std::string::npos) {
    fs::remove_all(scratch);
    GTEST_SKIP() << "the game found no usable window on this display: " << first.output;
  }
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_EQ(second.status, 0) << second.output;
  ASSERT_GT(first.picture.size(), 1000u) << "a 720 x 1280 PNG";
  EXPECT_EQ(Summary(first.output), Summary(second.output));
  EXPECT_NE(Summary(first.output).find("in a window"), std::string::npos) << first.output;
  EXPECT_TRUE(first.picture == second.picture) << "the two screenshots differ (" << first.picture.size() << " and "
                                               << second.picture.size() << " bytes); kept in " << scratch;
  if (!HasFailure()) fs::remove_all(scratch);
}

}  // namespace
