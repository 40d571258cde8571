#pragma once
#include <cstdint>

// What happened to a level, for the level events of analytics.
enum class GAMEPLAY_STATE : int32_t {
  WIN = 0,
  LOSE = 1,
  START_LEVEL = 2,
  SKIP = 3,
};
