#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "game/ads/InterstitialPositionType.h"
#include "game/ads/InterstitialVerdict.h"

// The audience rule store: the interstitial rules of the maker's server (enabled positions and gaps)
// and their clocks, and the first-network draw. A process-wide data asset (Ads/AudienceAdsManager),
// loaded on first use; the server's audience data fill it in the run, and its clocks live in memory,
// starting afresh at every launch. Times are milliseconds since 1970-01-01 UTC by the unbiased clock.
class AudienceAdsManager : public engine::Asset {
 public:
  static constexpr const char* kResourcePath = "Ads/AudienceAdsManager";
  // The run's store; a store that cannot be read is reported and the field defaults stand.
  static AudienceAdsManager& Instance();

  // Asset data (the server overwrites the gaps when its data arrive).
  int timeInterval = 25;         // seconds after the last interstitial
  int timeIntervalInGame = 120;  // the gap for the Ingame position, after an interstitial or a rewarded video
  int firstDelay = 60;           // seconds after the start of the run's ad clock
  int timeReward = 20;           // seconds after the last rewarded video
  std::vector<InterstitialPositionType> defaultInterstitialPositons;  // enabled until the server sends some
  std::string defaultMediation = "ironsource";                        // the first network without server weights

  // Run state.
  double lastTimeWatchInterstitial = -1;  // -1: unset
  double lastTimeWatchReward = -1;
  double timeInit = -1;                                             // start of the run's ad clock
  std::vector<InterstitialPositionType> cacheInterstitialPositons;  // enabled by the server
  std::map<std::string, int> mediations;                            // the server's network weights
  bool loadInterstialDataDone = false;                              // the server's data were taken in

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
  // What a check changes: the clocks it starts, the rewarded video it forgets.
  struct Effects {
    double startClocksAt = -1;
    bool forgetReward = false;
  };
  // The rules in one place; `effects` (null for a preview) receives what the check would change.
  InterstitialVerdict Evaluate(InterstitialPositionType positionType, double now, Effects* effects) const;
};
