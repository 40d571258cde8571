/*
 * Keeps the gun choices as text in the preferences, converting with ToString on the way out and
 * ReadGunName on the way in. The reward guns exist twice: as semicolon-separated text in the store
 * and as gunRewardList in memory. Adding a gun writes the text first and then rebuilds from it, so
 * the list follows the store.
 */
#include "game/playerdata/GunPrefs.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/playerdata/PrefsKeys.h"
#include "game/services/SDKPlayerPrefs.h"

namespace {

bool Has(std::string_view key) { return engine::KeyValueStore::Instance().HasKey(key); }

// Empty text is the absent value and reads as PISTON1 quietly; other text that names no gun is a
// bad stored value.
GunName ReadGunName(std::string_view key, std::string_view text) {
  if (text.empty()) return GunName::PISTON1;
  if (const auto gun = TryParseGunName(text)) return *gun;
  engine::Log::ErrorF("Prefs \"{}\": \"{}\" is not a gun name; read as PISTON1", key, text);
  return GunName::PISTON1;
}

}  // namespace

GunName GunPrefs::GetCurrentGunFromPrefs() {
  // Only an absent key gets the default written; a stored name that can't be read is reported but
  // not overwritten here.
  if (Has(PrefsKeys::KEY_SAVED_GUN)) {
    return ReadGunName(PrefsKeys::KEY_SAVED_GUN, SDKPlayerPrefs::GetString(PrefsKeys::KEY_SAVED_GUN));
  }
  SDKPlayerPrefs::SetString(PrefsKeys::KEY_SAVED_GUN, ToString(GunName::PISTON1));
  return GunName::PISTON1;
}

void GunPrefs::SaveCurrentGunToPrefs(GunName gun) {
  SDKPlayerPrefs::SetString(PrefsKeys::KEY_SAVED_GUN, ToString(gun));
}

GunName GunPrefs::GetGunBeforeAds() {
  return ReadGunName(PrefsKeys::KEY_GUN_BEFORE_ADS, SDKPlayerPrefs::GetString(PrefsKeys::KEY_GUN_BEFORE_ADS));
}

void GunPrefs::SetGunBeforeAds(GunName gun) { SDKPlayerPrefs::SetString(PrefsKeys::KEY_GUN_BEFORE_ADS, ToString(gun)); }

void GunPrefs::ReInitGunRewardList() {
  const auto add = [this](GunName gun) {
    // Skipping guns already listed lets the whole text be read again after each addition without
    // doubling entries.
    if (std::find(gunRewardList.begin(), gunRewardList.end(), gun) == gunRewardList.end()) gunRewardList.push_back(gun);
  };
  if (!Has(PrefsKeys::KEY_SAVED_REWARD_GUNS)) {
    SDKPlayerPrefs::SetString(PrefsKeys::KEY_SAVED_REWARD_GUNS, ToString(GunName::PISTON1));
    add(GunName::PISTON1);
    return;
  }
  const std::string text = SDKPlayerPrefs::GetString(PrefsKeys::KEY_SAVED_REWARD_GUNS);
  // Every piece counts, empty ones too (they read as PISTON1).
  const std::string_view all(text);
  size_t start = 0;
  while (true) {
    const size_t semicolon = all.find(';', start);
    // For "PISTON1;SMG1" the first piece is 7 characters from 0, the next starts at 8 and runs to
    // the end. After a trailing semicolon start equals the text's size, which substr accepts and
    // returns as an empty piece.
    const size_t length = semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start;
    add(ReadGunName(PrefsKeys::KEY_SAVED_REWARD_GUNS, all.substr(start, length)));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
}

void GunPrefs::AddGunReward(GunName gun) {
  const std::string old = SDKPlayerPrefs::GetString(PrefsKeys::KEY_SAVED_REWARD_GUNS);
  // The name goes on the end, so earlier guns keep their order.
  SDKPlayerPrefs::SetString(PrefsKeys::KEY_SAVED_REWARD_GUNS, old + ";" + ToString(gun));
  ReInitGunRewardList();
}

std::string GunPrefs::GunAdsKey(GunName gun) { return ToString(gun) + std::string(PrefsKeys::GUN_ADS_SUFFIX); }
