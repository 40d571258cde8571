#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/render/RenderSettings.h"
#include "game/combat/Box_Player.h"
#include "game/combat/CameraManager.h"
#include "game/core/EventManager.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"
#include "support/EngineFixture.h"

namespace levelmap_test {

// The game's real content seen through a scratch folder, where a test may put records of its own:
// every resource is a link to the real one except the records the test writes ("" leaves a record out).
class ContentOverlay {
 public:
  explicit ContentOverlay(std::initializer_list<std::pair<const std::string, std::string>> list) {
    const std::map<std::string, std::string> files(list);
    namespace fs = std::filesystem;
    const fs::path real = engine::Resources::ContentRoot();
    _realRoot = real;
    std::string templ = (fs::temp_directory_path() / "drumlin-levels-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("no scratch folder");
    _dir = templ;
    fs::create_directories(_dir / "resources");
    fs::create_directory_symlink(real / "scenes", _dir / "scenes");
    for (const auto& entry : fs::directory_iterator(real / "resources")) {
      const fs::path name = entry.path().filename();
      if (name == "_Data") continue;
      fs::create_symlink(entry.path(), _dir / "resources" / name);
    }
    fs::create_directories(_dir / "resources" / "_Data");
    for (const auto& entry : fs::directory_iterator(real / "resources" / "_Data")) {
      const std::string path = "_Data/" + entry.path().stem().string();
      if (files.count(path)) continue;
      fs::create_symlink(entry.path(), _dir / "resources" / "_Data" / entry.path().filename());
    }
    for (const auto& [path, text] : files) {
      if (text.empty()) continue;
      std::ofstream out(_dir / "resources" / (path + ".json"));
      out << text;
    }
    engine::Resources::SetContentRoot(_dir);
  }
  ~ContentOverlay() {
    engine::Resources::SetContentRoot(_realRoot);
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  ContentOverlay(const ContentOverlay&) = delete;
  ContentOverlay& operator=(const ContentOverlay&) = delete;

 private:
  std::filesystem::path _dir;
  std::filesystem::path _realRoot;
};

// A headless main scene with what the level map needs: the gameplay bus, the player's box and the level
// map scene template (level map manager and camera rig), with level `level` stored.
class LevelSceneTest : public testing_support::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    Boot(1);
  }
  void TearDown() override {
    engine::Engine::Shutdown();
    ProcessTest::TearDown();
  }

  void Boot(uint64_t seed) {
    engine::EngineConfig config;
    config.seed = seed;
    engine::Engine::Init(config);
    engine::SceneManager::CreateScene("Drumlin");
    engine::GameObject::Create("EventManager")->AddComponent<EventManager>();
    engine::GameObject* box = engine::GameObject::Create("Box_Player");
    box->transform()->SetPosition({0, -1.5f, -1.5f});
    box->AddComponent<Box_Player>();
    auto level = engine::Resources::Load<engine::Template>("Scene/LevelMap");
    ASSERT_TRUE(level);
    root = engine::Instantiate(*level);
    map = root->GetComponentInChildren<LevelMapManager>();
    rig = root->GetComponentInChildren<CameraManager>();
    ASSERT_TRUE(map);
    ASSERT_TRUE(rig);
  }
  // A fresh process with another seed.
  void Reboot(uint64_t seed) {
    engine::Engine::Shutdown();
    engine::ProcessState::ResetAll();
    Boot(seed);
  }

  // Runs inside the next frame, as the game's own calls do (before the per-frame hooks).
  static void InFrame(std::function<void()> action) {
    engine::MainThreadDispatcher::Post(std::move(action));
    engine::Engine::RunFrames(1);
  }
  void Build(int level) {
    UserData::SetCurrentLevel(level);
    const bool boss = level % 5 == 0;
    Manager::is_boss_mode = boss;
    InFrame([this, boss] { map->SetUpLevel(boss); });
  }
  static void Frames(int n) { engine::Engine::RunFrames(n); }

  engine::GameObject* root = nullptr;
  LevelMapManager* map = nullptr;
  CameraManager* rig = nullptr;
};

}  // namespace levelmap_test
