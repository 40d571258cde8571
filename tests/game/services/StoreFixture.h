#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "engine/core/ProcessState.h"
#include "engine/prefs/KeyValueStore.h"
#include "support/EngineFixture.h"

namespace prefs_test {

// Each test gets an empty store on disk of its own and the time zone it found, in a clean process.
class StoreTest : public testing_support::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    if (const char* tz = getenv("TZ")) {
      _oldTz = tz;
      _hadTz = true;
    }
    std::string templ = (std::filesystem::temp_directory_path() / "drumlin-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    _dir = templ;
    ASSERT_TRUE(engine::KeyValueStore::Open(_dir));
  }

  void TearDown() override {
    ProcessTest::TearDown();
    if (_hadTz)
      setenv("TZ", _oldTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }

  // As the next launch sees it: a fresh process on the same store.
  void Reopen() {
    engine::ProcessState::ResetAll();
    ASSERT_TRUE(engine::KeyValueStore::Open(_dir));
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
