#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "engine/core/Clock.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/services/BrindlePlayerPrefs.h"

namespace prefs_test {

// Each test gets an empty store on disk of its own, the time zone and clocks it found, and no
// leftovers in the static prefs helpers.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = getenv("TZ")) {
      _oldTz = tz;
      _hadTz = true;
    }
    std::string templ = (std::filesystem::temp_directory_path() / "drumlin-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    _dir = templ;
    ASSERT_TRUE(engine::KeyValueStore::Open(_dir));
    BrindlePlayerPrefs::ResetCachedPlayerId();
    BrindlePlayerPrefs::onPlayerIdChanged = nullptr;
    BrindlePlayerPrefs::SetAppsFlyerSdkId("");
  }

  void TearDown() override {
    engine::KeyValueStore::Close();
    BrindlePlayerPrefs::ResetCachedPlayerId();
    BrindlePlayerPrefs::onPlayerIdChanged = nullptr;
    engine::Clock::UseReal();
    if (_hadTz) setenv("TZ", _oldTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }

  // As the next launch sees it.
  void Reopen() {
    engine::KeyValueStore::Close();
    ASSERT_TRUE(engine::KeyValueStore::Open(_dir));
    BrindlePlayerPrefs::ResetCachedPlayerId();
  }

  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

  engine::KeyValueStore& store = engine::KeyValueStore::Instance();

 private:
  std::filesystem::path _dir;
  std::string _oldTz;
  bool _hadTz = false;
};

}  // namespace prefs_test
