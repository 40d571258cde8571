#pragma once
#include <cstdint>

// The outside services the start-up brings up; the chain uses APPSFLYER, CORVANE_SERVICES and
// BRINDLE_ADS_SERVICES.
enum class ThirdPartySDK : int32_t {
  FB_SDK = 0,
  FIREBASE = 1,
  APPSFLYER = 2,
  CORVANE_SERVICES = 3,
  BRINDLE_ADS_SERVICES = 4,
};
