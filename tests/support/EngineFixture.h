#pragma once
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace testing_support {

// A fresh headless engine with one empty active scene per test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init({});
    engine::SceneManager::CreateScene("Test");
  }
  void TearDown() override { engine::Engine::Shutdown(); }
  static void Frames(int n) { engine::Engine::RunFrames(n); }
};

}  // namespace testing_support
