#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game-services server's answers, and their parsers. A parser answers nothing for text that is
// not JSON, not an object, or lacks a field or has one of the wrong type; it never throws.

// The registration answer: {"playerId": int, "deviceId": string, "name": string}.
struct PlayerRegistration {
  int playerId = -1;
  std::string deviceId;
  std::string name;
};
std::optional<PlayerRegistration> ParsePlayerRegistration(std::string_view text);

struct LeaderboardItem {
  int64_t playerId = 0;
  std::string name;
  std::string avatarUrl;
  std::optional<int> clazz;
  int64_t score = 0;
  int rank = 0;
  std::string countryCode;
  std::string metadata = "{}";  // the JSON object as compact text
};

struct LeaderboardResponse {
  std::string status;  // "not_started", "finished", "ongoing" or "expired"
  std::vector<LeaderboardItem> items;
};
std::optional<LeaderboardResponse> ParseLeaderboardResponse(std::string_view text);

struct PeriodicallyLeaderboardInfo {
  std::optional<int64_t> remainSeconds;
};
std::optional<PeriodicallyLeaderboardInfo> ParsePeriodicallyLeaderboardInfo(std::string_view text);
