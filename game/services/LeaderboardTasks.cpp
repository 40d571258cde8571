/*
 * Builds the leaderboard and rename requests and turns each outcome into a success or failure
 * callback. The score and rename tasks share PostForStatus, which looks only at the status; the
 * two fetches send a GET and parse the answer themselves. The player id is read from the store
 * when a method is called, so the player should be registered first: until then the stored id is
 * -1.
 */
#include "game/services/LeaderboardTasks.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/RestClient.h"

namespace {

using nlohmann::ordered_json;

std::string BoardPath(const std::string& id) { return "/v3/games/leaderboards/" + id; }

// A failure found before anything is sent still reaches the caller later, like any other.
void FailLater(const TaskFailure& onFailure, std::string message) {
  // Posted instead of called, so the callback does not run inside the method that refused the
  // input. The closure holds copies because onFailure refers to a member of a task that may be
  // gone by then.
  engine::MainThreadDispatcher::Post([onFailure, message = std::move(message)] {
    if (onFailure) onFailure(message);
  });
}

// Invalid UTF-8, for instance in a new player name, is replaced instead of throwing.
std::string Dump(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

// The failure text of a finished request that did not answer 200.
std::string FailureText(int64_t status, const std::string& message) {
  // An empty message with status 503 gives "HTTP 503", so the caller always has some text to show.
  return message.empty() ? "HTTP " + std::to_string(status) : message;
}

// Posts `body` and calls back on a 200 (no answer to parse).
void PostForStatus(const std::string& path, const ordered_json& body, std::function<void()> onSuccess,
                   TaskFailure onFailure, bool logStatus) {
  // Both callbacks arrive by value and are moved into the request's closure, which owns them until
  // the answer comes. Either may be empty.
  RestClient::SendPostRequest(path, Dump(body),
                              [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure), logStatus](
                                  int64_t status, const std::string& message, const std::string&) {
                                if (logStatus) engine::Log::InfoF("status code: {}", status);
                                if (status == 200) {
                                  if (onSuccess) onSuccess();
                                } else if (onFailure) {
                                  onFailure(FailureText(status, message));
                                }
                              });
}

// The metadata text as a JSON object; false when it is not one.
bool PutMetadata(ordered_json& body, const std::optional<std::string>& jsonMetadata) {
  // No metadata counts as success and leaves the key out. Text such as "[1]" or "null" is valid
  // JSON but not an object, so it is refused and body stays as it was.
  if (!jsonMetadata) return true;
  ordered_json m = ordered_json::parse(*jsonMetadata, nullptr, false);
  if (!m.is_object()) return false;
  // Added as parsed JSON; the raw text would go out as one quoted string.
  body["metadata"] = std::move(m);
  return true;
}

}  // namespace

// For the board "b1", scope "lifetime" and type Friend the path is
// "/v3/games/leaderboards/b1/scopes/lifetime/friends"; Basic adds no ending.
void FetchLeaderboardTask::Fetch(const std::string& scope, std::optional<int> clazz, GameServices::LeaderboardType type,
                                 const std::string& countryCode, int limit, int aboveCount) {
  std::string path = BoardPath(_leaderboardId) + "/scopes/" + scope;
  if (type == GameServices::LeaderboardType::Friend) path += "/friends";
  if (type == GameServices::LeaderboardType::Country) path += "/country";
  RestClient::QueryParams query;
  // Depends on the code alone, not on the type: Country with an empty code still asks "/country"
  // but sends no "country" value.
  if (!countryCode.empty()) query.emplace_back("country", countryCode);
  query.emplace_back("limit", std::to_string(limit));
  query.emplace_back("aboveCount", std::to_string(aboveCount));
  query.emplace_back("playerId", std::to_string(BrindlePlayerPrefs::PlayerId()));
  // Tests whether a class was given, not its value, so class 0 is sent.
  if (clazz) query.emplace_back("class", std::to_string(*clazz));
  RestClient::SendGetRequest(path, query,
                             [onSuccess = _onSuccess, onFailure = _onFailure](
                                 int64_t status, const std::string& message, const std::string& data) {
                               if (status != 200) {
                                 if (onFailure) onFailure(FailureText(status, message));
                                 return;
                               }
                               auto parsed = ParseLeaderboardResponse(data);
                               // A 200 that does not parse is a failure, so onSuccess sees only
                               // complete answers.
                               if (!parsed) {
                                 if (onFailure) onFailure("the leaderboard answer does not parse");
                               } else if (onSuccess) {
                                 // The answer is passed by reference to a local, so a receiver
                                 // must copy what it wants to keep.
                                 onSuccess(*parsed);
                               }
                             });
}

void LeaderboardAddScoreTask::AddScore(std::optional<int> clazz, int64_t score,
                                       const std::optional<std::string>& jsonMetadata) {
  ordered_json body;
  if (clazz) body["class"] = *clazz;
  // Refused metadata ends the call before anything is sent, and the half-built body is dropped.
  if (!PutMetadata(body, jsonMetadata)) return FailLater(_onFailure, "metadata is not a JSON object");
  body["score"] = score;
  body["playerId"] = BrindlePlayerPrefs::PlayerId();
  PostForStatus(BoardPath(_leaderboardId) + "/add", body, _onSuccess, _onFailure, false);
}

void LeaderboardUpdateScoreTask::UpdateScore(int64_t score, std::optional<int> clazz,
                                             const std::optional<std::string>& jsonMetadata) {
  // Same fields as AddScore but in another order, which ordered_json keeps in the text sent. The
  // optional ones are left out when not given, not sent as null.
  ordered_json body;
  body["playerId"] = BrindlePlayerPrefs::PlayerId();
  body["score"] = score;
  if (!PutMetadata(body, jsonMetadata)) return FailLater(_onFailure, "metadata is not a JSON object");
  if (clazz) body["class"] = *clazz;
  PostForStatus(BoardPath(_leaderboardId) + "/update", body, _onSuccess, _onFailure, true);
}

void LeaderboardFetchPeriodicallyInfoTask::FetchInfo() {
  RestClient::SendGetRequest(BoardPath(_leaderboardId) + "/scopes/periodically/info", {},
                             [onSuccess = _onSuccess, onFailure = _onFailure](
                                 int64_t status, const std::string& message, const std::string& data) {
                               if (status != 200) {
                                 if (onFailure) onFailure(FailureText(status, message));
                                 return;
                               }
                               auto parsed = ParsePeriodicallyLeaderboardInfo(data);
                               if (!parsed) {
                                 if (onFailure) onFailure("the leaderboard information does not parse");
                               } else if (onSuccess) {
                                 // Success does not promise a time: remainSeconds is empty when
                                 // the server left it out or sent null, so the receiver must check
                                 // it.
                                 onSuccess(*parsed);
                               }
                             });
}

// Only the server is told. The name stored on the device is not changed here, so a caller that
// wants both to agree must store it in onSuccess.
void RenamePlayerTask::Rename(const std::string& newName) {
  ordered_json body;
  body["playerId"] = BrindlePlayerPrefs::PlayerId();
  body["name"] = newName;
  PostForStatus("/v3/games/players/name", body, _onSuccess, _onFailure, false);
}
