#pragma once

// Catalogue indices (positions in the gun data, not GunName values) of the guns in hand.
class PlayerProfile {
 public:
  PlayerProfile() = delete;

  // "current_gun_use_id", default 0: the gun in use.
  static int CurrentGunID();
  static void SetCurrentGunID(int value);
  // "temp_gun_use_id", default 0: the gun equipped for the moment (one tried in the shop).
  static int TempGunID();
  static void SetTempGunID(int value);
};
