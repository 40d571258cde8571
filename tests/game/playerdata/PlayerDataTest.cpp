/*
 * Checks how levels, settings and guns pass between the game's accessors and the key-value store.
 * The tests go through UserData, PlayerProfile and GunPrefs, then look at the raw keys, because
 * what a read leaves in the store matters as much as what it returns. Damaged values are written
 * straight to the store, past the setters, and Reopen stands between writing and reading where
 * persistence is the point.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/playerdata/GunName.h"
#include "game/playerdata/GunPrefs.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/playerdata/UserData.h"
#include "game/services/StoreFixture.h"

namespace {

using engine::LogCapture;
using PlayerDataTest = prefs_test::StoreTest;
using Guns = std::vector<GunName>;

TEST(GunNameTest, EveryGunHasItsTextAndOtherTextReadsAsPiston1) {
  // The position in this array is the enum's numeric value, from 0 to 10 for "none"; a gun added
  // or moved in the enum must be matched here and in the loop bound.
  const char* names[] = {"PISTON1", "PISTON2", "LAUNCHER1", "SHOTGUN1", "SHOTGUN2", "SMG1",
                         "SMG2",    "SMG3",    "SMG4",      "SMG5",     "none"};
  for (int value = 0; value <= 10; ++value) {
    const auto gun = static_cast<GunName>(value);
    EXPECT_EQ(ToString(gun), names[value]);
    EXPECT_EQ(ParseGunName(names[value]), gun);
  }
  // Matching is exact: case, spaces, digits and joined lists all fail. TryParseGunName returns
  // nullopt for them, while ParseGunName falls back to PISTON1, so its result alone can't tell bad
  // text from a real PISTON1.
  for (const char* text : {"", "piston1", "Smg3", "SMG6", " SMG1", "SMG1 ", "7", "PISTON1;SMG3", "NONE"}) {
    EXPECT_EQ(TryParseGunName(text), std::nullopt) << '"' << text << '"';
    EXPECT_EQ(ParseGunName(text), GunName::PISTON1) << '"' << text << '"';
  }
}

TEST_F(PlayerDataTest, AFreshInstallReadsTheDefaultsAndStoresOnlyWhatItShould) {
  EXPECT_EQ(UserData::CurrentLevel(), 1);
  EXPECT_FALSE(store.HasKey("KEY_LEVEL_NUMBER"));
  EXPECT_EQ(PlayerProfile::CurrentGunID(), 0);
  EXPECT_EQ(PlayerProfile::TempGunID(), 0);

  GunPrefs manager;
  EXPECT_EQ(manager.GetCurrentGunFromPrefs(), GunName::PISTON1);
  // Reading the current gun writes the default back, whereas the level above and the gun before
  // ads below are read without creating their keys.
  EXPECT_EQ(store.GetString("KEY_SAVED_GUN"), "PISTON1");
  EXPECT_EQ(GunPrefs::GetGunBeforeAds(), GunName::PISTON1);
  EXPECT_FALSE(store.HasKey("KEY_GUN_BEFORE_ADS"));
  manager.ReInitGunRewardList();
  EXPECT_EQ(manager.gunRewardList, Guns{GunName::PISTON1});
  EXPECT_EQ(store.GetString("KEY_SAVED_REWARD_GUNS"), "PISTON1");

  // Settings flags store their default on the first read.
  EXPECT_TRUE(UserData::SoundSetting());
  EXPECT_EQ(store.GetInt("user_sound_setting", -1), 1);
  EXPECT_TRUE(UserData::VibrationSetting());
  EXPECT_EQ(store.GetInt("user_vibration_setting", -1), 1);
  EXPECT_FALSE(UserData::HasRate());
  // The fallback of -1 tells a stored 0 from a missing key, which a fallback of 0 would hide.
  EXPECT_EQ(store.GetInt("user_rate_us", -1), 0);
}

TEST_F(PlayerDataTest, ProgressAndSettingsPersistAcrossLaunches) {
  LogCapture log;
  UserData::SetCurrentLevel(5);
  EXPECT_TRUE(log.Contains("Set current Level 5"));
  UserData::SetSoundSetting(false);
  UserData::SetVibrationSetting(false);
  UserData::SetHasRate(true);
  PlayerProfile::SetCurrentGunID(3);
  PlayerProfile::SetTempGunID(4);
  GunPrefs manager;
  manager.SaveCurrentGunToPrefs(GunName::SMG5);
  manager.SetGunBeforeAds(GunName::LAUNCHER1);
  // All writes come before this point, so the values checked below have to survive the reopening
  // of the store.
  Reopen();
  EXPECT_EQ(UserData::CurrentLevel(), 5);
  EXPECT_FALSE(UserData::SoundSetting());
  EXPECT_EQ(store.GetInt("user_sound_setting", -1), 0);
  EXPECT_FALSE(UserData::VibrationSetting());
  EXPECT_TRUE(UserData::HasRate());
  EXPECT_EQ(PlayerProfile::CurrentGunID(), 3);
  EXPECT_EQ(PlayerProfile::TempGunID(), 4);
  EXPECT_EQ(store.GetString("KEY_SAVED_GUN"), "SMG5");
  EXPECT_EQ(manager.GetCurrentGunFromPrefs(), GunName::SMG5);
  EXPECT_EQ(store.GetString("KEY_GUN_BEFORE_ADS"), "LAUNCHER1");
  EXPECT_EQ(GunPrefs::GetGunBeforeAds(), GunName::LAUNCHER1);
  EXPECT_EQ(GunPrefs::GunAdsKey(GunName::SMG3), "SMG3_ADS");
}

// A damaged store: the level reads as the nearest one the game plays, with one warning, and the
// stored value stays until a level is stored.
TEST_F(PlayerDataTest, AStoredLevelOutOfRangeReadsAsTheNearestLevelInRange) {
  const std::vector<std::pair<int, int>> table = {{0, 1},
                                                  {-5, 1},
                                                  {std::numeric_limits<int>::min(), 1},
                                                  {UserData::kMaxLevel + 1, UserData::kMaxLevel},
                                                  {std::numeric_limits<int>::max(), UserData::kMaxLevel}};
  for (auto [stored, level] : table) {
    SCOPED_TRACE(stored);
    // A valid level goes in through the setter before each damaged one, so no row starts from the
    // previous row's bad value. The setter logs a line of its own, which is why the capture opens
    // only after it; otherwise the count of one entry would fail.
    UserData::SetCurrentLevel(3);
    store.SetInt("KEY_LEVEL_NUMBER", stored);
    LogCapture log;
    // Three reads of the same bad value must give the same level yet leave a single warning.
    for (int read = 0; read < 3; ++read) EXPECT_EQ(UserData::CurrentLevel(), level);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.entries()[0].text, fmt::format("KEY_LEVEL_NUMBER holds {}, outside 1..{}: playing level {}", stored,
                                                 UserData::kMaxLevel, level));
    EXPECT_EQ(store.GetInt("KEY_LEVEL_NUMBER"), stored);
  }
  // Nothing out of range is stored either.
  for (auto [value, level] : std::vector<std::pair<int, int>>{{-3, 1}, {0, 1}, {1, 1}, {9999, 9999}, {10000, 9999}}) {
    SCOPED_TRACE(value);
    // The setter clamps before it stores: -3 becomes 1 and 10000 becomes 9999, while the limits 1
    // and 9999 pass unchanged.
    UserData::SetCurrentLevel(value);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_NUMBER"), level);
  }
}

TEST_F(PlayerDataTest, StoredTextThatIsNoGunReadsAsPiston1AndIsKept) {
  GunPrefs manager;
  for (const char* text : {"smg3", "SMG9", "SMG3;SMG4", " SMG3"}) {
    SCOPED_TRACE(text);
    LogCapture log;
    store.SetString("KEY_SAVED_GUN", text);
    store.SetString("KEY_GUN_BEFORE_ADS", text);
    EXPECT_EQ(manager.GetCurrentGunFromPrefs(), GunName::PISTON1);
    EXPECT_EQ(GunPrefs::GetGunBeforeAds(), GunName::PISTON1);
    EXPECT_TRUE(log.Contains(fmt::format("Prefs \"KEY_SAVED_GUN\": \"{}\" is not a gun name; read as PISTON1", text)));
    EXPECT_TRUE(log.ContainsPrefix("Prefs \"KEY_GUN_BEFORE_ADS\": "));
    // Unlike a missing key, which gets the default written to it, unreadable text is left as it
    // was.
    EXPECT_EQ(store.GetString("KEY_SAVED_GUN"), text);
  }
  // A saved gun of another kind is no gun either; it stays stored.
  store.SetInt("KEY_SAVED_GUN", 7);
  EXPECT_EQ(manager.GetCurrentGunFromPrefs(), GunName::PISTON1);
  EXPECT_EQ(store.GetInt("KEY_SAVED_GUN"), 7);
}

TEST_F(PlayerDataTest, RewardGunsAppendEveryAdditionAndAreOwnedOnce) {
  GunPrefs manager;
  manager.ReInitGunRewardList();
  manager.AddGunReward(GunName::SMG3);
  manager.AddGunReward(GunName::SMG3);
  // The text gains a piece for each call, even a repeated one, while the list in memory holds SMG3
  // once. Reading the text back must therefore drop repeats, as the next launch below shows.
  EXPECT_EQ(store.GetString("KEY_SAVED_REWARD_GUNS"), "PISTON1;SMG3;SMG3");
  EXPECT_EQ(manager.gunRewardList, (Guns{GunName::PISTON1, GunName::SMG3}));

  Reopen();
  GunPrefs nextLaunch;
  nextLaunch.ReInitGunRewardList();
  EXPECT_EQ(nextLaunch.gunRewardList, (Guns{GunName::PISTON1, GunName::SMG3}));

  // Pieces in order, each gun once; empty and unknown pieces read as PISTON1.
  LogCapture log;
  store.SetString("KEY_SAVED_REWARD_GUNS", "SMG1;;SHOTGUN2;bogus;SMG1");
  // A new object is needed here, since the earlier ones already hold guns that would stay in their
  // lists.
  GunPrefs edited;
  edited.ReInitGunRewardList();
  // Piece by piece: SMG1 is added, the empty piece gives PISTON1, SHOTGUN2 is added, bogus gives
  // PISTON1 again and the last SMG1 is a repeat, which leaves three guns.
  EXPECT_EQ(edited.gunRewardList, (Guns{GunName::SMG1, GunName::PISTON1, GunName::SHOTGUN2}));
  // The empty piece becomes PISTON1 silently; bogus accounts for the single log entry.
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.Contains("Prefs \"KEY_SAVED_REWARD_GUNS\": \"bogus\" is not a gun name; read as PISTON1"));

  // The list only grows while the game runs.
  store.SetString("KEY_SAVED_REWARD_GUNS", "PISTON1");
  // The stored text no longer names SMG3, but this object loaded it earlier: reading again merges
  // into the list instead of replacing it.
  nextLaunch.ReInitGunRewardList();
  EXPECT_EQ(nextLaunch.gunRewardList, (Guns{GunName::PISTON1, GunName::SMG3}));
}

}  // namespace
