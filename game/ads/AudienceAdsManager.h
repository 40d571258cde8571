#pragma once
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/ads/InterstitialPositionType.h"
#include "game/ads/InterstitialVerdict.h"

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
  // The first network when no server weights have arrived (asset data).
  std::string defaultMediation = "ironsource";

  // Takes in the server's "interstitials" array (null or empty: no position enabled by the server,
  // so the defaults apply). Restarts the interstitial gap in every case; the timing fields and
  // weights are global, so the last entry's values hold. A number field left out reads as 0, and
  // "intervalInGame" as 120. An entry that cannot be read is logged and skipped; entries before it
  // keep their effect.
  void LoadInterstitialData(const nlohmann::json& listInsterstitialJson);

  // The server rules: whether an interstitial may show at `positionType` now. The first check of a run
  // starts the clocks; a check past a rewarded video's gap forgets that video. Logs "Check Audience: ".
  bool CheckShowInterstitial(InterstitialPositionType positionType);
  // The same rules without changing anything: what a check now would answer, and why.
  InterstitialVerdict PreviewShowInterstitial(InterstitialPositionType positionType) const;
  // The enabled positions include PauseAds (the return-from-background rule is on).
  bool CheckCanShowPauseAds() const;
  // The enabled positions: the server's, else the defaults.
  const std::vector<InterstitialPositionType>& EnabledPositions() const;

  // Picks the network to put first: by the server's weights when its data carried some, else
  // `defaultMediation`; calls back with a one-element list.
  void InitMediation(const std::function<void(const std::vector<std::string>&)>& callback);
  static constexpr const char* kKnownMediations[] = {"ironsource", "mopub", "maxapplovin"};

 private:
  AudienceAdsManager() = default;
  // What a check changes: the clocks it starts, the rewarded video it forgets.
  struct Effects {
    double startClocksAt = -1;
    bool forgetReward = false;
  };
  // The rules in one place; `effects` (null for a preview) receives what the check would change.
  InterstitialVerdict Evaluate(InterstitialPositionType positionType, double now, Effects* effects) const;
  friend struct AudienceAdsManagerAccess;
};
