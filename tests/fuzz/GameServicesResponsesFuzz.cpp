// The game-services answers the client parses: registration, leaderboard, periodical information.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/services/GameServicesRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto r = ParsePlayerRegistration(text)) {
    (void)r->deviceId.size();
  }
  if (auto board = ParseLeaderboardResponse(text)) {
    for (const auto& item : board->items)
      if (item.metadata.empty() || item.metadata.front() != '{') std::abort();  // always an object's text
  }
  (void)ParsePeriodicallyLeaderboardInfo(text);
  return 0;
}
