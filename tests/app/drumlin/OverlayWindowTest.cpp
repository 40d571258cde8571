// The developer overlay in the game's window: drawn over the level, and a click on it never fires
// while one beside it does. Runs the game program in a window, so it needs a display (DISPLAY set, for
// example under xvfb-run) and skips without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Texture.h"
#include "support/GameProgram.h"

namespace fs = std::filesystem;
using testing_support::GameProgram;

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(OverlayWindowTest, ItDrawsOverTheLevelAndOnlyAClickBesideItFires) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY: the window test needs a display (try xvfb-run)";
  ASSERT_TRUE(fs::is_regular_file(GameProgram::Binary())) << GameProgram::Binary();
  const fs::path scratch = fs::temp_directory_path() / ("drumlin-overlay-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const fs::path picture = scratch / "overlay.png";

  // Level 19 is up and waiting by frame 200. The first click lands on the panel's title bar (the panel
  // starts at 8,8 and is 470 wide), the second on the open view below it; each shot vibrates 50 ms,
  // which the log records where there is no haptic device.
  const auto run =
      GameProgram::Start(scratch, "overlay",
                         {"--overlay", "--fixed-step", "--seed", "5", "--level", "19", "--frames", "230", "--click",
                          "240,20@200", "--click", "360,900@215", "--screenshot", picture.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string log = GameProgram::ReadText(run.dataDir / "drumlin.log");
  EXPECT_NE(log.find("Debug overlay opened"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Vibrate 50 ms"), 1u) << "one shot, from the click beside the panel:\n" << log;

  // The panel's empty lower part is its dark background, drawn over the sky and the balloons.
  const auto shot = engine::Texture::LoadPng(picture.string());
  ASSERT_TRUE(shot);
  float brightest = 0;
  for (int y = 500; y < 540; ++y)
    for (int x = 380; x < 420; ++x) {
      const engine::Color c = shot->GetPixel(x, shot->height() - 1 - y);
      brightest = std::max({brightest, c.r, c.g, c.b});
    }
  EXPECT_LT(brightest, 0.25f);
  fs::remove_all(scratch);
}

}  // namespace
