#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/AdType.h"
#include "game/services/AnalyticsBackend.h"
#include "game/services/GAMEPLAY_STATE.h"
#include "game/services/UserAnalyticParam.h"

// The game's analytics logger. Firebase calls made before Firebase has started wait in memory, in
// order, and go out the moment it starts; AppsFlyer events go out at once. Level start and end
// events also mark per-level first-start and first-pass events in the store, so that each is sent
// once per install.
class GameAnalytics {
 public:
  GameAnalytics() = delete;

  // Levels at or above this get no first-start or first-pass events (the remote-config value
  // "checking_level_amount" has this in-code default).
  static constexpr int kCheckingLevelAmountDefault = 50;

  // The SDKs behind the logger; nullptr (the default) delivers nothing. Not owned.
  static void SetBackend(AnalyticsBackend* backend);
  static AnalyticsBackend* Backend();

  static bool isFirebaseInitialized();
  // Setting it true runs every queued Firebase call in order and empties the queue; false does
  // nothing else.
  static void SetIsFirebaseInitialized(bool value);
  // Firebase calls waiting for start-up.
  static size_t QueuedFirebaseCalls();

  static void LogEventFirebase(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters);
  static void LogFirebaseUserProperty(const std::string& userProperty, const std::string& value);
  static void LogFirebaseDirectly(const std::string& eventName);
  static void LogEventAppsFlyer(const std::string& eventName, const std::map<std::string, std::string>& parameters);

  // One step of an ad's life ("ads_info"): a load adds 1 to the load counter of its type (native
  // counts nothing); every step carries the three load counters as they are after that.
  static void LogAdEvent(AdType adType, AdRequestType adRequestType, std::string_view source);
  // One paid impression ("ads_impression"): adds 1 to the impression counter of its type, sends the
  // record, then adds the revenue up (LogRoasAd). `impression` is not sent.
  static void LogAdRevenue(const std::string& adId, const std::string& sourceMediation, const std::string& adNetwork,
                           AdType adType, AdRequestType impression, double adRevenue, const std::string& placement,
                           const std::string& country, const std::string& currency);
  // Adds the revenue to the stored total; once the total passes the remote-config "kpi_threshold",
  // sends "ad_impression_balloon" to both services and starts the total over.
  static void LogRoasAd(double ad_revenue, const std::string& currency);
  // The user property "last_ad_show": the name of the position of the ad that just closed.
  static void LogLastAdShow(std::string_view positionName);

  // Load requests and revenue records ever made, per ad type.
  static int BannerLoadCount();
  static void SetBannerLoadCount(int value);
  static int IntersLoadCount();
  static void SetIntersLoadCount(int value);
  static int RewardLoadCount();
  static void SetRewardLoadCount(int value);
  static int BannerImpressionCount();
  static void SetBannerImpressionCount(int value);
  static int IntersImpressionCount();
  static void SetIntersImpressionCount(int value);
  static int RewardImpressionCount();
  static void SetRewardImpressionCount(int value);

  // Where an ad record's "position" comes from: the ads controller's getLogPositon, installed once
  // from a static initialiser beside it (a registration, not run state). Without one every record
  // says "others".
  using LogPositionSource = std::string (*)(AdType);
  static void SetLogPositionSource(LogPositionSource source);
  // Where "stageReached" comes from: the player's current level, installed once from a static
  // initialiser beside the progress store. Without one it is 0.
  using StageReachedSource = int (*)();
  static void SetStageReachedSource(StageReachedSource source);

  // Level start ("stage_start"), win, loss and skip ("stage_end") events. `param` is accepted and
  // not sent; it may be null.
  static void LogGamePlayData(int level, GAMEPLAY_STATE gameState, const UserAnalyticParam* param,
                              std::string_view timeProgress = {});

  static void LogRateUsShow(int starNumber);
  static void LogRateUs5Stars();

  // "stage_{level}_first_start" and "stage_{level}_first_pass" markers, int 1 once sent.
  static bool checkLevelFirstStart(int level);
  static void setLevelFirstStart(int level);
  static bool checkLevelFirstPass(int level);
  static void setLevelFirstPass(int level);

 private:
  static void WhenFirebaseReady(std::function<void()> call);
};
