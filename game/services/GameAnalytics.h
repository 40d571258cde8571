#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/AdType.h"
#include "game/services/GAMEPLAY_STATE.h"
#include "game/services/UserAnalyticParam.h"
#include "platform/analytics/AnalyticsStore.h"

// One parameter of a Firebase event: a name with a text, integer or double value.
using AnalyticsParameter = platform::AnalyticsParameter;

// The game's analytics logger. Firebase calls made before Firebase has started wait in memory, in
// order, with the values of the moment they were made, and go out the moment it starts; AppsFlyer
// events go out at once. It keeps six ad counters that ad records carry, adds ad revenue up until
// the remote-config "kpi_threshold" is passed, and marks per-level first-start and first-pass
// events in the store so that each is sent once per install.
//
// Both services are our stand-ins in the platform layer; every call lands in the analytics store.
class GameAnalytics {
 public:
  GameAnalytics() = delete;

  // In-code default of the remote-config "checking_level_amount": levels at or above it get no
  // first-start or first-pass events.
  static constexpr int kCheckingLevelAmountDefault = 50;

  static bool isFirebaseInitialized();
  // Setting it true runs every queued Firebase call in order and empties the queue; false does
  // nothing else.
  static void SetIsFirebaseInitialized(bool value);
  // Firebase calls waiting for start-up.
  static size_t QueuedFirebaseCalls();

  static void LogEventFirebase(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters);
  static void LogFirebaseUserProperty(const std::string& userProperty, const std::string& value);
  static void LogFirebaseUserProperty(const std::string& userProperty, int64_t value);
  static void LogFirebaseDirectly(const std::string& eventName);
  // Sets the Firebase user id and the AppsFlyer customer user id to the stored player id, read when
  // the call runs (after start-up when it waits). `uid` is not used.
  static void SetUserID(std::string_view uid);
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
  // not sent; it may be null. With no `timeProgress` a win or loss sends the whole seconds of
  // unscaled game time since that level's last start in this run ("37"), or "" when it did not
  // start in this run.
  static void LogGamePlayData(int level, GAMEPLAY_STATE gameState, const UserAnalyticParam* param,
                              std::string_view timeProgress = {});

  static void LogFirstAppVersion();
  static void LogRateUsShow(int starNumber);
  static void LogRateUs5Stars();
  // "reward_view" with "button_pos" = nameScreen + "_" + nameButton.
  static void LogEventButton(std::string_view nameScreen, std::string_view nameButton);

  // Offered for game code; the game calls none of them.
  static void LogBackGamePlay(int level);
  static void LogLevelUp(int level);
  static void LogTutorialBegin();
  static void LogTutorialComplete();
  static void LogFail(int level, int loseCount);
  // `type`: the name of the rewarded position.
  static void LogRewarded(std::string_view type);
  static void LogEarnVirtualCurrency(int value, std::string_view source, std::string_view sourceItem, int level,
                                     bool eventxMas = false);
  static void LogSpendVirtualCurrency(std::string_view itemGame, int coins, int level, std::string_view categorize,
                                      bool eventmas = false);
  static void LogEventUseHint(int level);
  static void LogEventUseRotate(int level);

  // "stage_{level}_first_start" and "stage_{level}_first_pass" markers, int 1 once sent.
  static bool checkLevelFirstStart(int level);
  static void setLevelFirstStart(int level);
  static bool checkLevelFirstPass(int level);
  static void setLevelFirstPass(int level);
};
