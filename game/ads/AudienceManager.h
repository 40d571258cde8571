#pragma once
#include <cstdint>
#include <string>

// Asks the maker's server for the player's audience data (the interstitial positions and gaps the
// server chose for this player) and hands them to the audience rule store. A process-wide
// singleton. It asks when the game services start with a known player id and each time a new id
// is stored (the registration); it registers both with the services layer from a static
// initialiser, so the services never include the advertising layer above them.
class AudienceManager {
 public:
  static AudienceManager& Instance();
  static constexpr const char* kAudiencePath = "/v4/games/players/audiencewelfare";

  // GET the audience path with "playerId" = the stored player id.
  void LoadAudienceDataFromServer();
  // Only a 200 goes on, to LoadAudienceData; anything else leaves the store as it was.
  void OnRequestAudienceDataFromServerFinish(int64_t statusCode, const std::string& message,
                                             const std::string& responseStr);
  // Parses a response body and passes its "interstitials" member to the store; a body that is not
  // a JSON object, or whose "interstitials" is neither an array nor absent, is logged and changes
  // nothing.
  void LoadAudienceData(const std::string& json);

 private:
  AudienceManager() = default;
  friend struct AudienceManagerAccess;
};
