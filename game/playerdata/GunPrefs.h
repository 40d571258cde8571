#pragma once
#include <string>
#include <vector>

#include "game/playerdata/GunName.h"

// The game controller's gun keys: the chosen gun, the gun before a reward, and the reward guns
// owned for good. Manager derives from this, so the weapon screens call these on
// Manager::Instance. A stored name that is no gun is logged and reads as PISTON1; the stored text
// stays as it is until the next write.
class GunPrefs {
 public:
  // "KEY_SAVED_GUN"; the first read stores PISTON1.
  GunName GetCurrentGunFromPrefs();
  void SaveCurrentGunToPrefs(GunName gun);
  // "KEY_GUN_BEFORE_ADS"; absent reads as PISTON1 and stores nothing.
  static GunName GetGunBeforeAds();
  void SetGunBeforeAds(GunName gun);
  // Adds to gunRewardList every gun of "KEY_SAVED_REWARD_GUNS" not yet in it (storing "PISTON1"
  // when the key is absent). Guns never leave the list while the game runs.
  void ReInitGunRewardList();
  // Appends ";" + name to the stored list, duplicates included, then re-reads it.
  void AddGunReward(GunName gun);

  // The per-gun rewarded-ad record: the gun's name + "_ADS".
  static std::string GunAdsKey(GunName gun);

  // Reward guns owned for good, each once, in stored order.
  std::vector<GunName> gunRewardList;
};
