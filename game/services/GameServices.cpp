/*
 * Takes a start from Initialize through the advertising id and the registration request to a
 * stored player id. A stored id of -1 sends it through ReportNewPlayer, and the start ends later
 * in the request's callback; with another id it ends before Initialize returns. The instance flags
 * stay set while a registration is pending, so repeated calls do nothing. A failed registration
 * clears them and leaves initialized false, so a later Initialize tries again.
 */
#include "game/services/GameServices.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/CorvaneSDK.h"
#include "game/services/GameAnalytics.h"
#include "game/services/GameServicesRecords.h"
#include "game/services/RestClient.h"

bool GameServices::initialized = false;

namespace {

std::unique_ptr<GameServices> gInstance;
std::mutex gInstanceMutex;
GameServices::AudienceRequest gAudienceRequest = nullptr;

// The flag is static and outlives the instance, so it is cleared by hand. gAudienceRequest is left
// alone: its registration is made once per process.
engine::StateRegistrar reset(engine::StateScope::Run, "GameServices", [] {
  std::lock_guard lock(gInstanceMutex);
  gInstance.reset();
  GameServices::initialized = false;
});
}  // namespace

GameServices& GameServices::Instance() {
  std::lock_guard lock(gInstanceMutex);
  // The constructor is private, so std::make_unique could not reach it.
  if (!gInstance) gInstance.reset(new GameServices());
  return *gInstance;
}

void GameServices::RegisterAudienceRequest(AudienceRequest request) { gAudienceRequest = request; }

void GameServices::RequestAudienceData() {
  if (gAudienceRequest) gAudienceRequest();
}

void GameServices::Initialize() {
  if (initialized || initializing) return;
  if (BrindlePlayerPrefs::FirstOpen() == engine::DateTime::MinValue) {
    isFirstOpen = true;
    BrindlePlayerPrefs::SetFirstOpen(engine::DateTime::Now());
  }
  // Set before the registration starts, because its callback clears the flag.
  initializing = true;
  if (BrindlePlayerPrefs::PlayerId() == -1) {
    ReportNewPlayer();
    return;
  }
  RequestAudienceData();
  initialized = true;
  initializing = false;
}

void GameServices::ReportNewPlayer() {
  if (isReportingPlayer) return;
  isReportingPlayer = true;
  // An error is only logged: registration goes on with whatever id came, and Body sends an empty
  // one as null. When the request is not taken up, the id already stored is used.
  const bool asked = CorvaneSDK::RequestAdvertisingId([](const std::string& id, bool, const std::string& error) {
    if (!error.empty()) engine::Log::InfoF("advertising id: {}", engine::Log::Excerpt(error));
    BrindlePlayerPrefs::SetAdvertisingId(id);
    // Looked up afresh instead of capturing this, since a run reset destroys the instance.
    GameServices::Instance().ReportNewPlayerToServer();
  });
  if (!asked) ReportNewPlayerToServer();
}

void GameServices::ReportNewPlayerToServer() {
  ReportPlayerTask task([](bool success, int playerId, const std::string& deviceId, const std::string& name) {
    engine::Log::InfoF("success {}name {}", success, engine::Log::Excerpt(name));
    GameServices& self = GameServices::Instance();
    if (success) {
      engine::Log::InfoF("PlayerID {}", playerId);
      // Stored before SetUserID runs, because that call reads the stored id and not its argument.
      BrindlePlayerPrefs::SetPlayerId(playerId);
      BrindlePlayerPrefs::SetDeviceId(deviceId);
      BrindlePlayerPrefs::SetPlayerName(name);
      // Both analytics services know the player by the server's id from now on.
      if (BrindlePlayerPrefs::PlayerId() != -1) GameAnalytics::SetUserID(std::to_string(playerId));
      initialized = true;
    }
    // Cleared on failure too, or no later call could register again.
    self.initializing = false;
    self.isReportingPlayer = false;
  });
  task.Report(BrindlePlayerPrefs::AdvertisingId());
}

std::string ReportPlayerTask::Body(const std::string& advertisingId) {
  const platform::DeviceInfo info = CorvaneSDK::DeviceInfo();
  const std::string name = BrindlePlayerPrefs::PlayerName();
  auto orNull = [](const std::string& s) {
    return s.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s);
  };
  // ordered_json keeps insertion order, so the assignments below fix the order of the keys.
  nlohmann::ordered_json body;
  body["advertisingId"] = orNull(advertisingId);
  body["name"] = orNull(name);
  body["dModel"] = info.model;
  body["dName"] = info.name;
  body["dIdentifier"] = CorvaneSDK::DeviceId();
  body["dOs"] = info.os;
  body["dCpuCount"] = info.cpuCount;
  body["dMemory"] = info.memoryMb;
  body["dLanguage"] = info.language;
  body["afid"] = BrindlePlayerPrefs::AppsFlyerId();
  // Compact output; bytes that are not valid UTF-8, say in a device name, are replaced instead of
  // making dump throw.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void ReportPlayerTask::Report(const std::string& advertisingId) {
  // The request copies the callback, so the task may be a local that is gone before the answer
  // comes.
  RestClient::SendPostRequest(
      GameServices::kPlayersPath, Body(advertisingId),
      [done = _onReportPlayerFinished](int64_t status, const std::string& message, const std::string& data) {
        engine::Log::InfoF("ReportPlayerTask {} {}", status, engine::Log::Excerpt(message));
        std::optional<PlayerRegistration> parsed;
        if (status == 200) {
          parsed = ParsePlayerRegistration(data);
          if (!parsed)
            engine::Log::WarningF("ReportPlayerTask: a 200 answer that is not a registration: {}",
                                  engine::Log::Excerpt(data));
        }
        if (!done) return;
        if (parsed)
          done(true, parsed->playerId, parsed->deviceId, parsed->name);
        else
          done(false, -1, {}, {});
      });
}
