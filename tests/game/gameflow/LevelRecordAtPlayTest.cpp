#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/gameflow/LevelMapFixture.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"
#include "support/EngineFixture.h"

using namespace engine;
using levelmap_test::ContentOverlay;

namespace {

namespace fs = std::filesystem;

// A broken record of level `level` in place of the real one, seen through a content overlay.
struct BadRecord {
  const char* name;
  std::string text;  // the file's content, unless it is one of the shapes below
  enum Shape { Text, Empty, Missing, Folder } shape = Text;
};

std::string Normal(const std::string& fields) {
  return R"({"type": "LevelInfo", "Level": 3, "Boss": -1, "Rocket": [], )" + fields + "}";
}

class BrokenRecord {
 public:
  BrokenRecord(int level, const BadRecord& bad)
      : _path(LevelInfo::ResourcePath(level)),
        _overlay({{_path, bad.shape == BadRecord::Missing ? std::string() : std::string("{}")}}) {
    const fs::path file = Resources::ResourcesDir() / (_path + ".json");
    if (bad.shape == BadRecord::Folder) {
      fs::remove(file);
      fs::create_directory(file);
    } else if (bad.shape != BadRecord::Missing) {
      std::ofstream(file, std::ios::trunc) << (bad.shape == BadRecord::Empty ? "" : bad.text);
    }
  }
  // The error --check-content reports for the record's file.
  std::string CheckLine() const {
    const std::string file = "resources/" + _path + ".json";
    for (const std::string& e : CheckAllContent())
      if (e.starts_with(file)) return e;
    return "(no error for " + file + ")";
  }

 private:
  std::string _path;
  ContentOverlay _overlay;
};

class LevelRecordAtPlayTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
    Manager::sessionLevel = 0;
    Manager::level_number = 0;
    Manager::is_boss_mode = false;
  }
  void TearDown() override {
    EngineTest::TearDown();
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
  }
};

const std::vector<BadRecord> kBadRecords = {
    {"invalid JSON", "{ \"type\": \"LevelInfo\", nope"},
    {"an empty file", "", BadRecord::Empty},
    {"no file", "", BadRecord::Missing},
    {"a folder in its place", "", BadRecord::Folder},
    {"a map number as text", Normal(R"("Map": "2", "Enemy": [1], "Box": [], "TotalEnemy": 1)")},
    {"a count past 32 bits", Normal(R"("Map": 2, "Enemy": [4294967297], "Box": [], "TotalEnemy": 1)")},
    {"a total of 1e308", Normal(R"("Map": 2, "Enemy": [1], "Box": [], "TotalEnemy": 1e308)")},
    {"a map number out of range", Normal(R"("Map": 9, "Enemy": [1], "Box": [], "TotalEnemy": 1)")},
    {"NaN", Normal(R"("Map": 2, "Enemy": [NaN], "Box": [], "TotalEnemy": 1)")},
    {"a negative count", Normal(R"("Map": 2, "Enemy": [-1, 2], "Box": [], "TotalEnemy": 1)")},
    {"more enemies than the map holds", Normal(R"("Map": 1, "Enemy": [9], "Box": [], "TotalEnemy": 9)")},
};

// The level stored when the game starts has a broken record: building the main scene fails with the
// content error that --check-content reports for the same file (the game reports it and exits 2).
// Before, the error left a destructor and the process aborted.
TEST_F(LevelRecordAtPlayTest, ABrokenRecordAtStartFailsAsTheCheckReportsIt) {
  for (const BadRecord& bad : kBadRecords) {
    SCOPED_TRACE(bad.name);
    UserData::SetCurrentLevel(3);
    BrokenRecord record(3, bad);
    std::string error;
    try {
      SceneManager::LoadScene("Drumlin");
    } catch (const ContentError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, record.CheckLine());
    SceneManager::UnloadAll();
    SceneManager::CreateScene("Test");
  }
}

// The same record met later, when the level is built again after a loss (in a timed routine): the
// frame hands the content error on instead of the routine swallowing it and leaving no level.
TEST_F(LevelRecordAtPlayTest, ABrokenRecordMetWhilePlayingReachesTheFrame) {
  for (const BadRecord& bad : {kBadRecords[0], kBadRecords[9]}) {
    SCOPED_TRACE(bad.name);
    UserData::SetCurrentLevel(3);
    SceneManager::LoadScene("Drumlin");
    Frames(5);
    BrokenRecord record(3, bad);
    Manager::Instance->LoseAndResetLevel();
    std::string error;
    try {
      for (int i = 0; i < 300; ++i) Frames(1);
    } catch (const ContentError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, record.CheckLine());
    SceneManager::UnloadAll();
    SceneManager::CreateScene("Test");
  }
}

}  // namespace
