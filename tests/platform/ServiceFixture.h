#pragma once
// A headless engine with the data folder an executable sets up: the key-value store and the
// stand-in services' files in a folder of the test's own, in a clean process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/ProcessState.h"
#include "engine/prefs/KeyValueStore.h"
#include "platform/Services.h"
#include "support/EngineFixture.h"

namespace testing_support {

class ServiceTest : public ProcessTest {
 protected:
  // 2026-03-01 00:00 UTC: where the virtual clocks of the first launch start.
  static constexpr int64_t kFirstLaunch = 1'772'323'200'000'000;
  static constexpr int64_t kHour = 3'600'000'000;

  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "drumlin-services-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
    ProcessTest::SetUp();
    Start(kFirstLaunch);
  }
  void TearDown() override {
    engine::Engine::Shutdown();
    ProcessTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The next launch on the same data folder, its clocks starting `at`: the run ends, the executable
  // closes its files, and a fresh process opens them again.
  void Relaunch(int64_t at) {
    engine::Engine::Shutdown();
    platform::CloseServices();
    engine::KeyValueStore::Close();
    engine::ProcessState::ResetAll();
    Start(at);
  }
  static void Frames(int n) { engine::Engine::RunFrames(n); }

  std::filesystem::path dir;

 private:
  void Start(int64_t at) {
    engine::EngineConfig config;
    config.virtualClockStart = at;
    engine::Engine::Init(config);
    engine::SceneManager::CreateScene("Test");
    engine::KeyValueStore::Open(dir);
    platform::OpenServices(dir);
  }
};

}  // namespace testing_support
