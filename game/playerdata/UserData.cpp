#include "game/playerdata/UserData.h"

#include "engine/core/Log.h"
#include "game/playerdata/PrefsKeys.h"
#include "game/services/SDKPlayerPrefs.h"

int UserData::CurrentLevel() { return SDKPlayerPrefs::GetInt(PrefsKeys::KEY_LEVEL_NUMBER, 1); }

void UserData::SetCurrentLevel(int value) {
  engine::Log::InfoF("Set current Level {}", value);
  SDKPlayerPrefs::SetInt(PrefsKeys::KEY_LEVEL_NUMBER, value);
}

bool UserData::SoundSetting() { return SDKPlayerPrefs::GetBoolean(PrefsKeys::USER_SOUND_SETTING, true); }
void UserData::SetSoundSetting(bool value) { SDKPlayerPrefs::SetBoolean(PrefsKeys::USER_SOUND_SETTING, value); }

bool UserData::VibrationSetting() { return SDKPlayerPrefs::GetBoolean(PrefsKeys::USER_VIBRATION_SETTING, true); }
void UserData::SetVibrationSetting(bool value) { SDKPlayerPrefs::SetBoolean(PrefsKeys::USER_VIBRATION_SETTING, value); }

bool UserData::HasRate() { return SDKPlayerPrefs::GetBoolean(PrefsKeys::USER_RATE_US, false); }
void UserData::SetHasRate(bool value) { SDKPlayerPrefs::SetBoolean(PrefsKeys::USER_RATE_US, value); }
