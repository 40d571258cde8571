/*
 * Reads and writes the level number and the settings flags in the key-value store, and clamps the
 * level both on reading and before writing. A static initialiser here also hands CurrentLevel to
 * GameAnalytics, which calls it whenever it builds an ad revenue record.
 */
#include "game/playerdata/UserData.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "game/playerdata/PrefsKeys.h"
#include "game/services/GameAnalytics.h"
#include "game/services/SDKPlayerPrefs.h"

namespace {
// Ad revenue records carry the level the player has reached.
const bool gStageReachedInstalled = (GameAnalytics::SetStageReachedSource(&UserData::CurrentLevel), true);

// The damaged value last warned about: the level is read many times a level, one warning is enough
// until a level is stored again.
std::optional<int> gWarnedLevel;
}  // namespace

// Corrects the answer and not the store: a stored 0 reads as 1 and 12000 as 9999.
int UserData::CurrentLevel() {
  const int stored = SDKPlayerPrefs::GetInt(PrefsKeys::KEY_LEVEL_NUMBER, 1);
  const int level = std::clamp(stored, 1, kMaxLevel);
  // An empty optional differs from every int, so the first damaged read warns; a different damaged
  // value warns again.
  if (level != stored && gWarnedLevel != stored) {
    gWarnedLevel = stored;
    engine::Log::WarningF("{} holds {}, outside 1..{}: playing level {}", PrefsKeys::KEY_LEVEL_NUMBER, stored,
                          kMaxLevel, level);
  }
  return level;
}

void UserData::SetCurrentLevel(int value) {
  const int level = std::clamp(value, 1, kMaxLevel);
  if (level != value) engine::Log::WarningF("Level {} is outside 1..{}: storing {}", value, kMaxLevel, level);
  engine::Log::InfoF("Set current Level {}", level);
  // Forgetting the last warning lets the same damaged value be reported again if it turns up after
  // this write.
  gWarnedLevel.reset();
  SDKPlayerPrefs::SetInt(PrefsKeys::KEY_LEVEL_NUMBER, level);
}

bool UserData::SoundSetting() { return SDKPlayerPrefs::GetBoolean(PrefsKeys::USER_SOUND_SETTING, true); }
void UserData::SetSoundSetting(bool value) { SDKPlayerPrefs::SetBoolean(PrefsKeys::USER_SOUND_SETTING, value); }

bool UserData::VibrationSetting() { return SDKPlayerPrefs::GetBoolean(PrefsKeys::USER_VIBRATION_SETTING, true); }
void UserData::SetVibrationSetting(bool value) { SDKPlayerPrefs::SetBoolean(PrefsKeys::USER_VIBRATION_SETTING, value); }

bool UserData::HasRate() { return SDKPlayerPrefs::GetBoolean(PrefsKeys::USER_RATE_US, false); }
void UserData::SetHasRate(bool value) { SDKPlayerPrefs::SetBoolean(PrefsKeys::USER_RATE_US, value); }
