/*
 * Keeps the two gun indices in the key-value store with no copy in memory, so a read reflects the
 * last write, and setting the temporary gun leaves the current one as it was.
 */
#include "game/playerdata/PlayerProfile.h"

#include "game/playerdata/PrefsKeys.h"
#include "game/services/SDKPlayerPrefs.h"

int PlayerProfile::CurrentGunID() { return SDKPlayerPrefs::GetInt(PrefsKeys::CURRENT_GUN_USE_ID, 0); }
void PlayerProfile::SetCurrentGunID(int value) { SDKPlayerPrefs::SetInt(PrefsKeys::CURRENT_GUN_USE_ID, value); }

int PlayerProfile::TempGunID() { return SDKPlayerPrefs::GetInt(PrefsKeys::TEMP_GUN_USE_ID, 0); }
void PlayerProfile::SetTempGunID(int value) { SDKPlayerPrefs::SetInt(PrefsKeys::TEMP_GUN_USE_ID, value); }
