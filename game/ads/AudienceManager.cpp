/*
 * Fetches the player's audience data and passes the list inside it to AudienceAdsManager. Two
 * registrations made during static initialisation trigger the request; the answer then goes
 * through the status check in OnRequestAudienceDataFromServerFinish and the shape checks in
 * LoadAudienceData. A failure at either step is logged and ends there, so the rules already in the
 * store stay in force. The class itself keeps no data between requests.
 */
#include "game/ads/AudienceManager.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "game/ads/AudienceAdsManager.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameServices.h"
#include "game/services/RestClient.h"

struct AudienceManagerAccess {
  static AudienceManager* Make() { return new AudienceManager(); }
};

namespace {

std::unique_ptr<AudienceManager> gInstance;
// The instance goes with the run while the registrations stay, which is why the callbacks below
// call Instance() when they fire and hold no pointer.
engine::StateRegistrar reset(engine::StateScope::Run, "AudienceManager", [] { gInstance.reset(); });

// Registrations with the services layer, kept for the process like any registration table.
const bool gRegistered = [] {
  GameServices::RegisterAudienceRequest([] { AudienceManager::Instance().LoadAudienceDataFromServer(); });
  // The id passed in is ignored: the request reads BrindlePlayerPrefs::PlayerId() itself, so the
  // new id must be stored before listeners are called.
  BrindlePlayerPrefs::RegisterPlayerIdListener([](int) { AudienceManager::Instance().LoadAudienceDataFromServer(); });
  return true;
}();

}  // namespace

AudienceManager& AudienceManager::Instance() {
  if (!gInstance) gInstance.reset(AudienceManagerAccess::Make());
  return *gInstance;
}

void AudienceManager::LoadAudienceDataFromServer() {
  RestClient::SendGetRequest(kAudiencePath, {{"playerId", std::to_string(BrindlePlayerPrefs::PlayerId())}},
                             [](int64_t status, const std::string& message, const std::string& body) {
                               // Looks the singleton up again, since the one that sent the request
                               // may have been reset before the answer came.
                               AudienceManager::Instance().OnRequestAudienceDataFromServerFinish(status, message, body);
                             });
}

void AudienceManager::OnRequestAudienceDataFromServerFinish(int64_t statusCode, const std::string& message,
                                                            const std::string& responseStr) {
  engine::Log::InfoF("<color=cyan>----Load Audience {} {} {}</color>", statusCode, engine::Log::Excerpt(message),
                     engine::Log::Excerpt(responseStr, 1000));
  if (statusCode == 200) LoadAudienceData(responseStr);
}

void AudienceManager::LoadAudienceData(const std::string& text) {
  // Malformed text gives a discarded value instead of an exception, and that fails the object test
  // below.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    engine::Log::ErrorF("Load Audience: the answer is not a JSON object: {}", engine::Log::Excerpt(text));
    return;
  }
  // A named null lets list be a reference in both cases, so the array inside j is not copied.
  static const nlohmann::json kNone;
  auto it = j.find("interstitials");
  const nlohmann::json& list = it == j.end() ? kNone : *it;
  if (!list.is_null() && !list.is_array()) {
    engine::Log::ErrorF("Load Audience: \"interstitials\" is not an array: {}",
                        engine::Log::Excerpt(list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    return;
  }
  engine::Log::Info(engine::Log::Excerpt(list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 1000));
  // An absent or null list is passed on too: the store then clears the server's positions and
  // restarts its interstitial clock.
  AudienceAdsManager::Instance().LoadInterstitialData(list);
}
