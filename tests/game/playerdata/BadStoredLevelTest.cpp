/*
 * Starts the main scene with a level of the wrong type in the preferences and checks that the log
 * holds one report and that play begins on level 1. Each case stores its value, loads the scene,
 * runs it for a while and then clears up for the next case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/PrefsKeys.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class BadStoredLevelTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    KeyValueStore::Instance().DeleteAll();
    Resources::ClearCache();
    // Statics outlive a test within the process, so they are reset along with the stored
    // preferences.
    Manager::sessionLevel = 0;
    Manager::level_number = 0;
    Manager::is_boss_mode = false;
  }
  void TearDown() override {
    EngineTest::TearDown();
    KeyValueStore::Instance().DeleteAll();
  }
};

// The player's level stored as another kind was reported at each of its reads as the game started
// (six of them): once is enough. The game starts on level 1.
TEST_F(BadStoredLevelTest, AWronglyTypedStoredLevelIsReportedOncePerStart) {
  struct Case {
    const char* name;
    std::function<void(KeyValueStore&)> store;
    const char* report;
  };
  const Case cases[] = {
      {"text", [](KeyValueStore& s) { s.SetString(PrefsKeys::KEY_LEVEL_NUMBER, "12"); },
       "Prefs \"KEY_LEVEL_NUMBER\": holds a string, not an int; read as 1"},
      {"a float", [](KeyValueStore& s) { s.SetFloat(PrefsKeys::KEY_LEVEL_NUMBER, 12.5f); },
       "Prefs \"KEY_LEVEL_NUMBER\": holds a float, not an int; read as 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value must be in the store before the scene loads, since the reads under test happen as
    // the game starts.
    c.store(KeyValueStore::Instance());
    LogCapture log;
    SceneManager::LoadScene("Drumlin");
    Frames(120);
    EXPECT_EQ(log.Count(c.report), 1);
    EXPECT_EQ(Manager::level_number, 1);
    // The next case needs a start of its own: the played scene goes, an empty one takes its place
    // and the stored value is deleted.
    SceneManager::UnloadAll();
    SceneManager::CreateScene("Test");
    KeyValueStore::Instance().DeleteAll();
  }
}

}  // namespace
