#pragma once
#include <cstdint>

// Ids of the process-wide UI and state bus (EventDispatcher). The values are fixed.
enum class EventID : int32_t {
  None = 0,
  WinLevel = 1,
  Pause = 2,
  OnSelectedStringChange = 3,
  OpenPopup = 4,
  ClosePopup = 5,
  OnThemeChange = 6,
  OnSoundChange = 7,
  CurrentLevelChange = 8,
  SuggestHint = 9,
  ChangeColorUI = 10,
  OnMusicChange = 11,
  SetBackGround = 12,
  ShowToast = 13,
  NextLevel = 14,
  SelectNewGun = 15,
  MiniBalloonExplode = 16,
  DestroyBoss = 17,
  TryGun = 18,
  AdsInvoke = 19,
  Mute = 20,
};
