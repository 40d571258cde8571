#pragma once
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <vector>

#include "game/ads/InterstitialPositionType.h"

// The audience rule store: which interstitial positions the maker's server enabled for this player,
// the gaps between interstitials, and the weights of the first-network draw. A process-wide
// singleton data asset (content "Ads/AudienceAdsManager": the gaps' starting values and the default
// positions), loaded on first use; what the server sends lives in memory for the run and starts
// afresh with every launch. Main thread only.
class AudienceAdsManager {
 public:
  static AudienceAdsManager& Instance();
  static constexpr const char* kResourcePath = "Ads/AudienceAdsManager";

  // Seconds. The asset may set other starting values; the server's data overwrite them.
  int timeInterval = 25;
  int timeIntervalInGame = 120;
  int firstDelay = 60;
  int timeReward = 20;
  // Milliseconds since 1970-01-01 UTC by the unbiased clock; -1 while unset.
  double lastTimeWatchInterstitial = -1;
  double lastTimeWatchReward = -1;
  double timeInit = -1;
  // Positions enabled when the server sent none (asset data).
  std::vector<InterstitialPositionType> defaultInterstitialPositons;
  // Positions the server enabled, in the order it listed them, each once.
  std::vector<InterstitialPositionType> cacheInterstitialPositons;
  // Network name ("ironsource", "mopub", "maxapplovin") to weight, for the first-network draw.
  std::map<std::string, int> mediations;
  // The server's data have been taken in.
  bool loadInterstialDataDone = false;

  // Takes in the server's "interstitials" array (null or empty: no position enabled by the server,
  // so the defaults apply). Restarts the interstitial gap in every case; the timing fields and
  // weights are global, so the last entry's values hold. A number field left out reads as 0, and
  // "intervalInGame" as 120. An entry that cannot be read is logged and skipped; entries before it
  // keep their effect.
  void LoadInterstitialData(const nlohmann::json& listInsterstitialJson);

 private:
  AudienceAdsManager() = default;
  friend struct AudienceAdsManagerAccess;
};
