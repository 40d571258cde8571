#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/gameflow/GameStartChecker.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The game's content seen through a scratch folder: every file a link to the real one, except those a
// test replaces (text) or takes away (nothing).
class ContentCopy {
 public:
  explicit ContentCopy(const std::map<std::string, std::optional<std::string>>& changes)
      : _real(Resources::ContentRoot()) {
    std::string templ = (fs::temp_directory_path() / "drumlin-content-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("no scratch folder");
    _dir = templ;
    for (auto it = fs::recursive_directory_iterator(_real); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = fs::relative(it->path(), _real);
      if (it->is_directory())
        fs::create_directories(_dir / rel);
      else if (!changes.count(rel.generic_string()))
        fs::create_symlink(it->path(), _dir / rel);
    }
    for (const auto& [rel, text] : changes)
      if (text) std::ofstream(_dir / rel, std::ios::binary) << *text;
    Resources::SetContentRoot(_dir);
  }
  ~ContentCopy() {
    Resources::SetContentRoot(_real);
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;

 private:
  fs::path _real;
  fs::path _dir;
};

std::string ReadReal(const std::string& rel) {
  std::ifstream in(Resources::ContentRoot() / rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no \"" + from + "\" to replace");
  return text.replace(at, from.size(), to);
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The start of a PNG of `side` x `side` pixels: its header says the size, which is all a loader needs
// to refuse it.
std::string PngHeader(uint32_t side) {
  const std::string ihdr = "IHDR" + BigEndian(side) + BigEndian(side) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + ihdr + BigEndian(Crc32(ihdr));
}

class GameContentCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init({});
    SceneManager::CreateScene("Check");
  }
  void TearDown() override {
    Engine::Shutdown();
    Resources::ClearCache();
  }
};

// Content the game cannot play used to pass the check: a missing boot scene, a bullet speed of 1e38 or
// -40, a bullet mass of 0, an 8192 x 8192 texture. The check refuses each, naming the file and where,
// and the game refuses it too when it loads it (here: what the game does with it first).
TEST_F(GameContentCheckTest, WhatTheGameCannotPlayIsRefusedByTheCheckAndByTheGame) {
  const std::string bullet = ReadReal("resources/Bullet.json");
  const std::string loading = ReadReal("scenes/Loading.json");
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> changes;
    std::string error;             // the check's line for it
    std::function<void()> inGame;  // what the game does with it; throws the same error
    bool sameText = true;          // else an error naming the same file (the check says who needs it)
  };
  const auto shoot = [] { Instantiate(*Resources::Load<Template>("Bullet")); };
  const Case cases[] = {
      {"no boot scene",
       {{"scenes/Loading.json", std::nullopt}},
       "scenes/Loading.json: expected the scene \"Loading\" (the boot scene, which the game loads first)",
       [] { SceneManager::LoadScene(GameStartChecker::kBootScene); },
       false},
      {"a boot scene that loads no scene there is",
       {{"scenes/Loading.json", Replaced(loading, "\"sceneMain\": \"Drumlin\"", "\"sceneMain\": \"Drumlim\"")}},
       "scenes/Drumlim.json: expected the scene \"Drumlim\" (the main scene, which scenes/Loading.json at "
       "/objects/1/components/0/sceneMain loads)",
       [] { SceneManager::LoadScene("Drumlim"); },
       false},
      {"a bullet speed of 1e38",
       {{"resources/Bullet.json", Replaced(bullet, "\"bulletSpeed\": 40", "\"bulletSpeed\": 1e38")}},
       "resources/Bullet.json: /root/components/3/bulletSpeed: expected a speed above 0 and at most 1000 (found 1e+38)",
       shoot},
      {"a bullet speed of -40",
       {{"resources/Bullet.json", Replaced(bullet, "\"bulletSpeed\": 40", "\"bulletSpeed\": -40")}},
       "resources/Bullet.json: /root/components/3/bulletSpeed: expected a speed above 0 and at most 1000 (found -40)",
       shoot},
      {"a bullet mass of 0",
       {{"resources/Bullet.json", Replaced(bullet, "\"mass\": 1,", "\"mass\": 0,")}},
       "resources/Bullet.json: /root/components/0/mass: expected a value above 0 and at most 100000 (found 0)",
       shoot},
      {"an 8192 x 8192 texture",
       {{"resources/Textures/UI/Huge.png", PngHeader(8192)}},
       "resources/Textures/UI/Huge.png: expected an image of 1 to 2048 pixels a side (found 8192 x 8192)",
       [] { Resources::Load("Textures/UI/Huge"); }},
      {"no bullet template",
       {{"resources/Bullet.json", std::nullopt}},
       "resources/Bullet.json: expected the template \"Bullet\" (every shot fires one)",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentCopy copy(c.changes);
    const std::vector<std::string> errors = CheckAllContent();
    EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end()) << testing::PrintToString(errors);
    if (c.inGame) {
      std::string error;
      try {
        c.inGame();
      } catch (const ContentError& e) {
        error = c.sameText ? e.what() : e.file();
      }
      EXPECT_EQ(error, c.sameText ? c.error : c.error.substr(0, c.error.find(':')));
    }
  }
  // The real content passes.
  EXPECT_EQ(CheckAllContent(), std::vector<std::string>{});
}

// A wire the game cannot work without, taken out of a shipped scene or template or led nowhere, used to
// show only at play time. The check names the file and the place to fix, and the game refuses the file
// with the same line when it loads it.
TEST_F(GameContentCheckTest, AMissingRequiredWireIsRefusedWithItsFileAndPointer) {
  const std::string enemy = ReadReal("resources/Enemies/Enemy_Classic.json");
  const std::string drumlin = ReadReal("scenes/Drumlin.json");
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> changes;
    std::string error;
    std::function<void()> inGame;
  };
  const Case cases[] = {
      {"an enemy without its body spine",
       {{"resources/Enemies/Enemy_Classic.json", Replaced(enemy, "\"_bodySpine\": {\"ref\":\"Figure/Spine\"},", "")}},
       "resources/Enemies/Enemy_Classic.json: /root/children/0/components/0: expected a field \"_bodySpine\" (Enemy "
       "requires a reference {\"ref\": \"path\"} there)",
       [] { Resources::Load<Template>("Enemies/Enemy_Classic"); }},
      {"an enemy whose head balloon is not there",
       {{"resources/Enemies/Enemy_Classic.json",
         Replaced(enemy, "Figure/Spine/Spine02/Head/Balloon_Head\"", "Figure/Spine/Spine02/Head/Balloon_Gone\"")}},
       "resources/Enemies/Enemy_Classic.json: /root/children/0/components/0/_balloonHead: expected a path to an object "
       "of this template (\"\" for its root, \"Child/Grandchild\" below it; \"Figure/Spine/Spine02/Head/Balloon_Gone\" "
       "leads nowhere)",
       [] { Resources::Load<Template>("Enemies/Enemy_Classic"); }},
      {"a game controller without its complete label",
       {{"scenes/Drumlin.json", Replaced(drumlin, "\"_completeLabel\": {\"ref\": \"Canvas/CompleteLabel\"}, ", "")}},
       "scenes/Drumlin.json: /objects/0/components/0: expected a field \"_completeLabel\" (Manager requires a "
       "reference {\"ref\": \"path\"} there)",
       [] { SceneManager::LoadScene("Drumlin"); }},
      {"a game controller whose level map is null",
       {{"scenes/Drumlin.json",
         Replaced(drumlin, "\"_mapManager\": {\"ref\": \"LevelRoot/LevelMapManager\"}", "\"_mapManager\": null")}},
       "scenes/Drumlin.json: /objects/0/components/0/_mapManager: expected a reference {\"ref\": \"path\"} (Manager "
       "requires one here; null leaves it empty)",
       [] { SceneManager::LoadScene("Drumlin"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentCopy copy(c.changes);
    const std::vector<std::string> errors = CheckAllContent();
    EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end()) << testing::PrintToString(errors);
    std::string error;
    try {
      c.inGame();
    } catch (const ContentError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    Resources::ClearCache();
  }
}

}  // namespace
