#pragma once
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"

namespace testing_support {

// A clean process before and after each test: every registered reset, the executable's set-up
// included (settings, content folder, key-value store, audio device, page opener, vibrator). A test
// file's own statics register their resets too, so no fixture puts a static back by hand.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::ProcessState::ResetAll(); }
  void TearDown() override { engine::ProcessState::ResetAll(); }
};

// A fresh headless engine with one empty active scene per test, in a clean process.
class EngineTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    engine::Engine::Init({});
    engine::SceneManager::CreateScene("Test");
  }
  void TearDown() override {
    engine::Engine::Shutdown();
    ProcessTest::TearDown();
  }
  static void Frames(int n) { engine::Engine::RunFrames(n); }
};

}  // namespace testing_support
