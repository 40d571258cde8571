#pragma once
#include <functional>
#include <string>
#include <vector>

// The maker's game services: registers the player with the server on the first start and, once
// the player has an id, asks for the audience rules. A process-wide singleton, made on first use
// under a lock; everything else on the main thread. Its state goes back to a fresh start with
// every engine run (the run reset), and requests of an ended run are cancelled with it.
class GameServices {
 public:
  static GameServices& Instance();

  // The player is known to the server.
  static bool initialized;

  bool initializing = false;
  bool isReportingPlayer = false;
  bool isFirstOpen = false;
  // Offered by the SDK; the game raises neither.
  std::vector<std::function<void()>> UnclaimedReferralCountChanged;
  std::vector<std::function<void()>> PendingDynamicLinkRewardChanged;

  struct LeaderboardTypes {
    static constexpr const char* lifetime = "lifetime";
    static constexpr const char* periodically = "periodically";
    static constexpr const char* monthly = "monthly";
  };
  enum class LeaderboardType { Basic = 0, Friend = 1, Country = 2 };

  // Starts the services: does nothing when initialised or initialising; else stores the first
  // open date once, and either registers the player (no id yet) or asks for the audience data.
  void Initialize();
  bool IsInitialized() const { return initialized; }
  bool IsInitializing() const { return initializing; }
  // Asks the platform for the advertising id, then registers; nothing while a registration runs.
  void ReportNewPlayer();
  void ReportNewPlayerToServer();

  // Who asks the server for the player's audience data: the advertising layer, which sits above
  // this one, registers it from a static initialiser (a registration, kept for the process).
  using AudienceRequest = void (*)();
  static void RegisterAudienceRequest(AudienceRequest request);

  static constexpr const char* kPlayersPath = "/v3/games/players";

 private:
  GameServices() = default;
  void RequestAudienceData();
};

// Registers this install with the server: POST "/v3/games/players" with the device's fields; calls
// back once (success, playerId, deviceId, name) — (false, -1, "", "") for any answer but a 200 that
// parses.
class ReportPlayerTask {
 public:
  using OnReportPlayerFinished =
      std::function<void(bool success, int playerId, const std::string& deviceId, const std::string& name)>;
  explicit ReportPlayerTask(OnReportPlayerFinished onReportPlayerFinished)
      : _onReportPlayerFinished(std::move(onReportPlayerFinished)) {}

  void Report(const std::string& advertisingId);
  // The registration body, keys in the server's order ("advertisingId", "name", "dModel", "dName",
  // "dIdentifier", "dOs", "dCpuCount", "dMemory", "dLanguage", "afid"); an empty advertising id or
  // name is sent as null.
  static std::string Body(const std::string& advertisingId);

 private:
  OnReportPlayerFinished _onReportPlayerFinished;
};
