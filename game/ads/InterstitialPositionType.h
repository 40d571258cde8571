#pragma once
#include <cstdint>
#include <string>

// The places from which the game asks for an interstitial. The server names them by number, and
// analytics records carry their names, so both are fixed.
enum class InterstitialPositionType : int32_t {
  None = 0,
  Ingame = 2,
  PauseAds = 3,
  Open_Shop = 4,
  Close_Shop = 5,
  Close_Suggest = 6,
  Close_Rate = 7,
  Level_Complete = 8,
  Open_Setting = 9,
  Close_Setting = 10,
};

// The enumerator's name ("Level_Complete"); a value outside the enumeration gives its number.
std::string ToString(InterstitialPositionType position);
