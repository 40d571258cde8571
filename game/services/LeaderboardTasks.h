#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/services/GameServices.h"
#include "game/services/GameServicesRecords.h"

// The SDK's offered tasks (the game itself calls none). Each takes its callbacks when made and calls
// back exactly once, on the main thread: a 200 (that parses, where there is an answer to parse) is
// success; anything else calls the failure callback with the transport's message (or, for a 200
// that does not parse or input refused before sending, what was wrong). A task may be a temporary:
// the request keeps its own copy of the callbacks.

using TaskFailure = std::function<void(const std::string& message)>;

class FetchLeaderboardTask {
 public:
  FetchLeaderboardTask(std::string leaderboardId, std::function<void(const LeaderboardResponse&)> onSuccess,
                       TaskFailure onFailure)
      : _leaderboardId(std::move(leaderboardId)), _onSuccess(std::move(onSuccess)), _onFailure(std::move(onFailure)) {}
  // GET "/v3/games/leaderboards/{id}/scopes/{scope}" (+ "/friends" or "/country"), with "country"
  // (when given), "limit", "aboveCount", "playerId" (the stored id) and "class" (when given).
  void Fetch(const std::string& scope, std::optional<int> clazz, GameServices::LeaderboardType type,
             const std::string& countryCode, int limit, int aboveCount);

 private:
  std::string _leaderboardId;
  std::function<void(const LeaderboardResponse&)> _onSuccess;
  TaskFailure _onFailure;
};

class LeaderboardAddScoreTask {
 public:
  LeaderboardAddScoreTask(std::string leaderboardId, std::function<void()> onSuccess, TaskFailure onFailure)
      : _leaderboardId(std::move(leaderboardId)), _onSuccess(std::move(onSuccess)), _onFailure(std::move(onFailure)) {}
  // POST "/v3/games/leaderboards/{id}/add" with "class" (when given), "metadata" (the JSON text as
  // an object, when given), "score" and "playerId".
  void AddScore(std::optional<int> clazz, int64_t score, const std::optional<std::string>& jsonMetadata);

 private:
  std::string _leaderboardId;
  std::function<void()> _onSuccess;
  TaskFailure _onFailure;
};

class LeaderboardUpdateScoreTask {
 public:
  LeaderboardUpdateScoreTask(std::string leaderboardId, std::function<void()> onSuccess, TaskFailure onFailure)
      : _leaderboardId(std::move(leaderboardId)), _onSuccess(std::move(onSuccess)), _onFailure(std::move(onFailure)) {}
  // POST "/v3/games/leaderboards/{id}/update" with "playerId", "score", "metadata" and "class"
  // (each when given); logs "status code: " and the status.
  void UpdateScore(int64_t score, std::optional<int> clazz, const std::optional<std::string>& jsonMetadata);

 private:
  std::string _leaderboardId;
  std::function<void()> _onSuccess;
  TaskFailure _onFailure;
};

class LeaderboardFetchPeriodicallyInfoTask {
 public:
  LeaderboardFetchPeriodicallyInfoTask(std::string leaderboardId,
                                       std::function<void(const PeriodicallyLeaderboardInfo&)> onSuccess,
                                       TaskFailure onFailure)
      : _leaderboardId(std::move(leaderboardId)), _onSuccess(std::move(onSuccess)), _onFailure(std::move(onFailure)) {}
  // GET "/v3/games/leaderboards/{id}/scopes/periodically/info", no query.
  void FetchInfo();

 private:
  std::string _leaderboardId;
  std::function<void(const PeriodicallyLeaderboardInfo&)> _onSuccess;
  TaskFailure _onFailure;
};

class RenamePlayerTask {
 public:
  RenamePlayerTask(std::function<void()> onSuccess, TaskFailure onFailure)
      : _onSuccess(std::move(onSuccess)), _onFailure(std::move(onFailure)) {}
  // POST "/v3/games/players/name" with "playerId" and "name".
  void Rename(const std::string& newName);

 private:
  std::function<void()> _onSuccess;
  TaskFailure _onFailure;
};
