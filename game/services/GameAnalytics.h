#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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
