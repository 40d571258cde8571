/*
 * Checks how multisampling and shadow map size are chosen from the renderer's name and the
 * settings. Each row loads its own settings through the fixture, then asks for a choice and
 * compares the result and the warnings logged. The order matters, because the choice reads
 * whatever settings were loaded last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/gl/RenderQuality.h"
#include "engine/settings/Settings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr const char* kGpu = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";

class RenderQualityTest : public testing_support::ProcessTest {
 protected:
  // The values come from the map alone as long as no file exists at this path. Each load replaces
  // the one before, so rows do not leak into each other.
  static void Use(const std::map<std::string, std::string>& environment) {
    Settings::Load(std::filesystem::path(::testing::TempDir()) / "drumlin-no-settings.json", environment);
  }
};

TEST_F(RenderQualityTest, SoftwareRenderersAreKnownByName) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // Letter case does not matter, and the letters LLVM alone do not make a renderer software: the
  // last hardware name contains them too. An empty name counts as hardware.
  const Case cases[] = {
      {kLlvmpipe, true},  {"softpipe", true}, {"Software Rasterizer (SWRAST)", true},
      {"LLVMPIPE", true}, {kGpu, false},      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderQuality::IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST_F(RenderQualityTest, DefaultsFollowTheRendererAndSettingsOverrideThem) {
  struct Case {
    const char* what;
    const char* renderer;
    std::map<std::string, std::string> environment;
    int samples, shadowSize;
    bool warns;
  };
  // A rejected value falls back to the renderer's default, not to the nearest valid one: 3 samples
  // on hardware gives 4, and a map of 1000 on software gives 1024. Both 0 and 1 turn multisampling
  // off and are reported as 1 sample.
  const Case cases[] = {
      {"software default", kLlvmpipe, {}, 1, 1024, false},
      {"hardware default", kGpu, {}, 4, 2048, false},
      {"software asked for 4x", kLlvmpipe, {{"DRUMLIN_RENDER_MSAA", "4"}}, 4, 1024, false},
      {"hardware asked for none", kGpu, {{"DRUMLIN_RENDER_MSAA", "0"}}, 1, 2048, false},
      {"one sample is none", kGpu, {{"DRUMLIN_RENDER_MSAA", "1"}}, 1, 2048, false},
      {"no shadows", kLlvmpipe, {{"DRUMLIN_RENDER_SHADOW_SIZE", "0"}}, 1, 0, false},
      {"bigger map", kLlvmpipe, {{"DRUMLIN_RENDER_SHADOW_SIZE", "4096"}}, 1, 4096, false},
      {"auto keeps the default",
       kGpu,
       {{"DRUMLIN_RENDER_MSAA", "auto"}, {"DRUMLIN_RENDER_SHADOW_SIZE", "auto"}},
       4,
       2048,
       false},
      {"3 samples", kGpu, {{"DRUMLIN_RENDER_MSAA", "3"}}, 4, 2048, true},
      {"not a power of two", kLlvmpipe, {{"DRUMLIN_RENDER_SHADOW_SIZE", "1000"}}, 1, 1024, true},
      {"too small a map", kLlvmpipe, {{"DRUMLIN_RENDER_SHADOW_SIZE", "128"}}, 1, 1024, true},
      {"not a number", kLlvmpipe, {{"DRUMLIN_RENDER_MSAA", "lots"}}, 1, 1024, true},
  };
  for (const Case& c : cases) {
    Use(c.environment);
    // Opened after the settings are loaded, so that only messages from the choice itself are
    // counted.
    LogCapture log;
    const RenderQuality q = RenderQuality::Choose(c.renderer);
    EXPECT_EQ(q.msaaSamples, c.samples) << c.what;
    EXPECT_EQ(q.shadowSize, c.shadowSize) << c.what;
    bool warned = false;
    for (const LogEntry& e : log.entries())
      if (e.level == LogLevel::Warning && e.text.find("DRUMLIN_RENDER_") != std::string::npos) warned = true;
    EXPECT_EQ(warned, c.warns) << c.what << ": a bad value is a warning naming where it came from";
  }
}

TEST_F(RenderQualityTest, DescribesTheChoice) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((RenderQuality{1, 1024, true}).Describe(), "no multisampling, 1024 shadow map");
  EXPECT_EQ((RenderQuality{4, 0, false}).Describe(), "4x multisampling, no shadows");
}

}  // namespace
