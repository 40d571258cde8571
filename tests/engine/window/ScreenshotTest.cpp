/*
 * Checks how a frame, held bottom row first as RGBA bytes, becomes a PNG and how failures are
 * reported. A small known image goes through the row flip, then through a file and back by way of
 * the texture loader. The last test asks for a frame from an engine that runs without a window.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/Texture.h"
#include "engine/window/Screenshot.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A 3 x 2 image, bottom row first: bottom row red, green, blue; top row white, black, grey.
std::vector<uint8_t> Sample() {
  return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255};
}

// The process id in the name keeps test processes running side by side from overwriting each
// other's files.
std::filesystem::path Scratch(const char* name) {
  return std::filesystem::temp_directory_path() /
         (std::string("drumlin-shot-") + std::to_string(::getpid()) + "-" + name);
}

TEST(ScreenshotTest, FlipRowsSwapsTopAndBottom) {
  const std::vector<uint8_t> image = Sample();
  const std::vector<uint8_t> flipped = Screenshot::FlipRows(image, 3, 2);
  ASSERT_EQ(flipped.size(), image.size());
  // A row is 3 pixels of 4 bytes, so byte 12 is where the second row starts.
  EXPECT_TRUE(std::equal(flipped.begin(), flipped.begin() + 12, image.begin() + 12));
  EXPECT_TRUE(std::equal(flipped.begin() + 12, flipped.end(), image.begin()));
  EXPECT_EQ(Screenshot::FlipRows(flipped, 3, 2), image);
  // An odd height keeps its middle row.
  std::vector<uint8_t> three(3 * 4);
  for (size_t i = 0; i < three.size(); ++i) three[i] = static_cast<uint8_t>(i);
  const auto turned = Screenshot::FlipRows(three, 1, 3);
  EXPECT_EQ(std::vector<uint8_t>(turned.begin() + 4, turned.begin() + 8),
            std::vector<uint8_t>(three.begin() + 4, three.begin() + 8));
  // One pixel wide and three high: the last row's first byte, at index 2 * 4 = 8, moves to index
  // 0.
  EXPECT_EQ(turned[0], three[8]);
}

TEST(ScreenshotTest, PngKeepsTheBottomLeftPixelAtTheBottomLeft) {
  const auto file = Scratch("roundtrip.png");
  std::string error;
  ASSERT_TRUE(Screenshot::WritePng(file.string(), Sample(), 3, 2, error)) << error;
  // Texture decodes PNG into rows bottom first, like the frame: the round trip is the identity.
  auto decoded = Texture::LoadPng(file.string());
  // Removed ahead of the assertions, so that a failed one doesn't leave the file behind.
  std::filesystem::remove(file);
  ASSERT_EQ(decoded->width(), 3);
  ASSERT_EQ(decoded->height(), 2);
  EXPECT_EQ(decoded->pixels(), Sample());
  EXPECT_EQ(decoded->GetPixel(0, 0), Color(1, 0, 0, 1)) << "bottom-left is red";
  EXPECT_EQ(decoded->GetPixel(1, 1), Color(0, 0, 0, 1)) << "top-middle is black";
}

TEST(ScreenshotTest, FailuresSayWhatAndWhere) {
  std::string error;
  EXPECT_FALSE(Screenshot::WritePng("/nonexistent-dir/shot.png", Sample(), 3, 2, error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
  // 4 x 2 needs 4 * 2 * 4 = 32 bytes and the sample has 24.
  EXPECT_FALSE(Screenshot::WritePng("/tmp/x.png", Sample(), 4, 2, error)) << "size and pixels disagree";
  EXPECT_NE(error.find("4 x 2"), std::string::npos) << error;
}

class HeadlessScreenshotTest : public testing_support::EngineTest {};

TEST_F(HeadlessScreenshotTest, HeadlessHasNoFrameToSave) {
  Frames(2);
  const auto file = Scratch("headless.png");
  std::string error;
  EXPECT_FALSE(Screenshot::SaveLastFrame(file.string(), error));
  // The error has to carry the word "null", and a refused save must not leave a file.
  EXPECT_NE(error.find("null"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
