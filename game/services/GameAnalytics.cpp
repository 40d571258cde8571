/*
 * Turns level, ad, currency and button happenings into analytics records. Firebase calls pass
 * through WhenFirebaseReady, which holds them in a queue until SetIsFirebaseInitialized(true)
 * releases them; AppsFlyer events go to their SDK at once. Ad counters, first-time marks and the
 * running revenue total are kept in SDKPlayerPrefs, while the queue and the last level start
 * belong to the run and go with its reset. The ad position and the stage reached come from
 * functions that other layers install.
 */
#include "game/services/GameAnalytics.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/device/Reachability.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/RemoteConfigManager.h"
#include "game/services/SDKLogsPrefs.h"
#include "game/services/SDKPlayerPrefs.h"
#include "platform/attribution/AppsFlyer.h"
#include "platform/firebase/Firebase.h"

using platform::attribution::AppsFlyer;
namespace firebase = platform::firebase;

namespace {

// The queue may be released from the thread on which Firebase reports its start-up, while game
// code keeps logging on the main thread.
std::mutex gQueueLock;
// Guarded by gQueueLock together with the queue below. Testing the flag and joining the queue
// happen under one lock, so a call cannot slip in just after the queue was released and be left
// waiting.
bool gFirebaseInitialized = false;
std::vector<std::function<void()>> gOnFinishFirebaseInit;
// The level last started and when, by unscaled game time: what a level end without a time of its
// own reports.
std::optional<std::pair<int, double>> gLevelStarted;

// Firebase starts (and its queue fills) within a run.
engine::StateRegistrar resetQueue(engine::StateScope::Run, "GameAnalytics queue", [] {
  // Calls still queued from the previous run are dropped here, not sent.
  std::lock_guard<std::mutex> hold(gQueueLock);
  gFirebaseInitialized = false;
  gOnFinishFirebaseInit.clear();
  gLevelStarted.reset();
});

// Registrations of the layers above, made once from static initialisers (constant-initialised, so
// they are in place before any of those runs).
GameAnalytics::LogPositionSource gLogPosition = nullptr;
// Neither source is cleared by the reset above, as nothing would install it again. While unset,
// the position reads "others" and the stage reached is 0.
GameAnalytics::StageReachedSource gStageReached = nullptr;

constexpr const char* kBannerLoaded = "user_banner_loaded_count";
constexpr const char* kIntersLoaded = "user_inters_loaded_count";
constexpr const char* kRewardLoaded = "user_reward_loaded_count";
constexpr const char* kBannerImpressions = "user_banner_impression_count";
constexpr const char* kIntersImpressions = "user_inters_impression_count";
constexpr const char* kRewardImpressions = "user_reward_impression_count";
constexpr const char* kRoasTotal = "roas_ad_word_by_threshold";

// An absent key counts as 0, so the first call stores 1.
void AddOne(const char* key) { SDKPlayerPrefs::SetInt(key, SDKPlayerPrefs::GetInt(key, 0) + 1); }

// "checking_level_amount" truncated to an int; a remote value beyond int's range counts as its end.
int CheckingLevelAmount() {
  // The bounds are tested before the cast because converting a double outside int's range is
  // undefined behaviour. A remote 7.9 gives 7.
  const double amount = std::trunc(RemoteConfigManager::GetDouble("checking_level_amount"));
  if (amount <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (amount >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int>(amount);
}

std::string LogPosition(AdType adType) { return gLogPosition ? gLogPosition(adType) : std::string("others"); }

// The same text serves as the store key of the mark and as the Firebase event name: level 3 gives
// "stage_3_first_start". A change here would alter the event and also lose the marks already
// saved.
std::string FirstStartKey(int level) { return fmt::format("stage_{}_first_start", level); }
std::string FirstPassKey(int level) { return fmt::format("stage_{}_first_pass", level); }

// The parameter types of these three settle which alternative the variant holds: an int count is
// widened to int64_t, and a double stays a double.
AnalyticsParameter Text(const char* name, std::string value) { return {name, std::move(value)}; }
AnalyticsParameter Integer(const char* name, int64_t value) { return {name, value}; }
AnalyticsParameter Number(const char* name, double value) { return {name, value}; }

// The stored total as it was written: the shortest text that reads back as the same double.
std::optional<double> ParseTotal(const std::string& text) {
  // from_chars ignores the locale and stops at the first character it cannot use, so ptr != end
  // refuses text such as "1.5abc". It does accept "inf" and "nan", which is why the value is
  // tested with isfinite as well.
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A time given by the caller wins. Otherwise the time is counted from the last start, provided
// that start was for this same level; if not, the text is empty. A start at 100.0 and an end at
// 142.7 give "42", the part second being cut off.
std::string TimeProgress(int level, std::string_view given) {
  if (!given.empty()) return std::string(given);
  if (!gLevelStarted || gLevelStarted->first != level) return {};
  const double seconds = engine::Time::unscaledTime() - gLevelStarted->second;
  return std::to_string(static_cast<int64_t>(std::max(0.0, seconds)));
}

// Runs the call on the caller's thread when Firebase is up, or else queues it for
// SetIsFirebaseInitialized to run.
void WhenFirebaseReady(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> hold(gQueueLock);
    if (!gFirebaseInitialized) {
      gOnFinishFirebaseInit.push_back(std::move(call));
      return;
    }
  }
  // Run after the lock is released: std::mutex is not recursive, so a call that logged again while
  // the lock was held would block on itself.
  call();
}

}  // namespace

bool GameAnalytics::isFirebaseInitialized() {
  std::lock_guard<std::mutex> hold(gQueueLock);
  return gFirebaseInitialized;
}

// False only closes the gate: later calls are queued again and those already waiting stay. True
// takes the whole queue in one swap, so each waiting call runs once, in order of arrival, on the
// thread that reports the start-up. Order holds among the queued calls; a call logged from another
// thread meanwhile may go out before them.
void GameAnalytics::SetIsFirebaseInitialized(bool value) {
  std::vector<std::function<void()>> queued;
  {
    std::lock_guard<std::mutex> hold(gQueueLock);
    gFirebaseInitialized = value;
    if (!value) return;
    queued.swap(gOnFinishFirebaseInit);
  }
  // Outside the lock: a queued call goes straight out now that Firebase is up.
  for (auto& call : queued) call();
}

size_t GameAnalytics::QueuedFirebaseCalls() {
  std::lock_guard<std::mutex> hold(gQueueLock);
  return gOnFinishFirebaseInit.size();
}

// Name and parameters are captured by value, since the lambda may run long after the caller's
// arguments are gone. The record therefore carries the values of the moment it was logged, not of
// the moment it is sent.
void GameAnalytics::LogEventFirebase(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters) {
  WhenFirebaseReady([eventName, parameters] { firebase::Analytics::LogEvent(eventName, parameters); });
}

void GameAnalytics::LogFirebaseUserProperty(const std::string& userProperty, const std::string& value) {
  WhenFirebaseReady([userProperty, value] { firebase::Analytics::SetUserProperty(userProperty, value); });
}

void GameAnalytics::LogFirebaseUserProperty(const std::string& userProperty, int64_t value) {
  LogFirebaseUserProperty(userProperty, std::to_string(value));
}

// For events without parameters. In spite of its name it takes the same route through the queue as
// the others.
void GameAnalytics::LogFirebaseDirectly(const std::string& eventName) { LogEventFirebase(eventName, {}); }

// The argument is not used: the id is read from BrindlePlayerPrefs when the call runs. A queued
// call thus sends the id known at release, which is -1 if the player is still unregistered. The
// AppsFlyer customer id waits for Firebase along with it.
void GameAnalytics::SetUserID(std::string_view /*uid*/) {
  WhenFirebaseReady([] {
    const std::string id = std::to_string(BrindlePlayerPrefs::PlayerId());
    firebase::Analytics::SetUserId(id);
    AppsFlyer::setCustomerUserId(id);
  });
}

// No queue here: the event goes to the SDK whether or not Firebase has started.
void GameAnalytics::LogEventAppsFlyer(const std::string& eventName,
                                      const std::map<std::string, std::string>& parameters) {
  AppsFlyer::sendEvent(eventName, parameters);
}

void GameAnalytics::SetLogPositionSource(LogPositionSource source) { gLogPosition = source; }
void GameAnalytics::SetStageReachedSource(StageReachedSource source) { gStageReached = source; }

// The logging methods below raise these counts through AddOne; the setters overwrite a count
// outright.
int GameAnalytics::BannerLoadCount() { return SDKPlayerPrefs::GetInt(kBannerLoaded, 0); }
void GameAnalytics::SetBannerLoadCount(int value) { SDKPlayerPrefs::SetInt(kBannerLoaded, value); }
int GameAnalytics::IntersLoadCount() { return SDKPlayerPrefs::GetInt(kIntersLoaded, 0); }
void GameAnalytics::SetIntersLoadCount(int value) { SDKPlayerPrefs::SetInt(kIntersLoaded, value); }
int GameAnalytics::RewardLoadCount() { return SDKPlayerPrefs::GetInt(kRewardLoaded, 0); }
void GameAnalytics::SetRewardLoadCount(int value) { SDKPlayerPrefs::SetInt(kRewardLoaded, value); }
int GameAnalytics::BannerImpressionCount() { return SDKPlayerPrefs::GetInt(kBannerImpressions, 0); }
void GameAnalytics::SetBannerImpressionCount(int value) { SDKPlayerPrefs::SetInt(kBannerImpressions, value); }
int GameAnalytics::IntersImpressionCount() { return SDKPlayerPrefs::GetInt(kIntersImpressions, 0); }
void GameAnalytics::SetIntersImpressionCount(int value) { SDKPlayerPrefs::SetInt(kIntersImpressions, value); }
int GameAnalytics::RewardImpressionCount() { return SDKPlayerPrefs::GetInt(kRewardImpressions, 0); }
void GameAnalytics::SetRewardImpressionCount(int value) { SDKPlayerPrefs::SetInt(kRewardImpressions, value); }

void GameAnalytics::LogAdEvent(AdType adType, AdRequestType adRequestType, std::string_view source) {
  const bool internet = engine::Reachability::isInternetReachable();
  // Counted before the record is built, so the record includes this load: with 4 stored, it
  // carries 5. The load step alone raises a counter; loadsuccess leaves it as it is. Native ads
  // have no counter.
  if (adRequestType == AdRequestType::load) {
    switch (adType) {
      case AdType::videorewarded: AddOne(kRewardLoaded); break;
      case AdType::inter: AddOne(kIntersLoaded); break;
      case AdType::banner: AddOne(kBannerLoaded); break;
      case AdType::native: break;
    }
  }
  LogEventFirebase("ads_info",
                   {Text("ad_request_type", fmt::format("{}_{}", ToString(adType), ToString(adRequestType))),
                    Text("position", LogPosition(adType)), Text("internet_enable", internet ? "True" : "False"),
                    Integer("bannerloadedcount", BannerLoadCount()), Integer("intersloadedcount", IntersLoadCount()),
                    Integer("rewardloadedcount", RewardLoadCount())});
  // The source goes to the local log line only and is not part of the record.
  engine::Log::InfoF("brindle_log_ads {}ads_info", source);
}

void GameAnalytics::LogAdRevenue(const std::string& adId, const std::string& sourceMediation,
                                 const std::string& adNetwork, AdType adType, AdRequestType /*impression*/,
                                 double adRevenue, const std::string& placement, const std::string& country,
                                 const std::string& currency) {
  // As with loads, the impression is counted first so that the record's own count includes it.
  // Each call counts as one impression, whatever request type is passed.
  switch (adType) {
    case AdType::banner: AddOne(kBannerImpressions); break;
    case AdType::inter: AddOne(kIntersImpressions); break;
    case AdType::videorewarded: AddOne(kRewardImpressions); break;
    case AdType::native: break;
  }
  const int daysFromInstall = SDKLogsPrefs::DayFromInstall();
  const int engageToday = SDKLogsPrefs::EngageTimeToday();
  // Asked at the time of the call, so a record that waits in the queue keeps the stage the player
  // had reached when the ad paid.
  const int stageReached = gStageReached ? gStageReached() : 0;
  LogEventFirebase(
      "ads_impression",
      {Text("ad_id", adId), Text("mediation", sourceMediation), Text("ad_network", adNetwork),
       Text("ad_type", ToString(adType)), Number("ad_revenue", adRevenue), Text("placement", placement),
       Text("country", country), Text("currency", currency), Text("position", LogPosition(adType)),
       Integer("bannerimpressioncount", BannerImpressionCount()),
       Integer("intersimpressioncount", IntersImpressionCount()),
       Integer("rewardimpressioncount", RewardImpressionCount()), Integer("daysFromInstall", daysFromInstall),
       Integer("timeEngageToday", engageToday), Integer("stageReached", stageReached)});
  // The same revenue also feeds the running total, which has its own threshold event.
  LogRoasAd(adRevenue, currency);
}

// Adds the revenue to a stored total and reports that total once it passes the remote threshold,
// then starts again from 0. The total outlives the session, so small amounts from several sessions
// add up to one event.
void GameAnalytics::LogRoasAd(double ad_revenue, const std::string& currency) {
  // A revenue that is not a finite amount (an SDK's bad report) would make the total unusable for
  // good: it is refused, and the total stays as it is.
  if (!std::isfinite(ad_revenue) || ad_revenue < 0) {
    engine::Log::ErrorF("Total Revenue: refused an ad revenue of {} {}", ad_revenue, engine::Log::Excerpt(currency));
    return;
  }
  // The default "0" parses as a number, so an install's first revenue does not raise the error
  // below.
  const std::string stored = SDKPlayerPrefs::GetString(kRoasTotal, "0");
  std::optional<double> previous = ParseTotal(stored);
  if (!previous) {
    // Text that is no total cannot be added to; counting from this revenue on loses nothing more.
    engine::Log::ErrorF("Total Revenue: {} holds \"{}\", not a number; counting again from 0", kRoasTotal,
                        engine::Log::Excerpt(stored));
    previous = 0.0;
  }
  double total = *previous + ad_revenue;
  const double threshold = RemoteConfigManager::GetDouble("kpi_threshold");
  engine::Log::InfoF("Total Revenue {} kpi {}", total, threshold);
  // With a threshold of 1, a stored 0.75 and a revenue of 0.5, the total 1.25 goes to both SDKs
  // whole and 0 is stored; the extra 0.25 is not carried over. A total equal to the threshold is
  // not yet sent.
  if (total > threshold) {
    LogEventFirebase("ad_impression_balloon", {Number("ad_revenue", total), Text("ad_currency", currency)});
    LogEventAppsFlyer("ad_impression_balloon", {{"ad_revenue", fmt::format("{}", total)}, {"ad_currency", currency}});
    total = 0;
  }
  SDKPlayerPrefs::SetString(kRoasTotal, fmt::format("{}", total));
}

void GameAnalytics::LogLastAdShow(std::string_view positionName) {
  LogFirebaseUserProperty("last_ad_show", std::string(positionName));
}

// Sends the records for one level happening. Starts, wins and skips may add a first-time event,
// sent once per level thanks to a mark in the store; the general stage event goes out every time.
// The param argument is not used.
void GameAnalytics::LogGamePlayData(int level, GAMEPLAY_STATE gameState, const UserAnalyticParam* /*param*/,
                                    std::string_view timeProgress) {
  const int amount = CheckingLevelAmount();
  // With an amount of 10, levels up to 9 get first-time events and level 10 onwards gets none. The
  // level is part of those event names, so the amount also limits how many different names are
  // sent.
  const bool tracked = level < amount;
  switch (gameState) {
    case GAMEPLAY_STATE::WIN: {
      // Wins and skips share this mark, and whichever comes first takes it: a level skipped and
      // later won has sent its first-pass event with "Skip" and sends no second one.
      if (tracked && !checkLevelFirstPass(level)) {
        setLevelFirstPass(level);
        const std::string name = FirstPassKey(level);
        LogEventFirebase(name, {Text("type_pass", "Win")});
        engine::Log::InfoF("{}WIN", name);
      }
      LogEventFirebase("stage_end", {Text("type_pass", "Win"), Integer("level", level),
                                     Text("time_progress", TimeProgress(level, timeProgress))});
      // AppsFlyer's level event and the last_level_play property follow wins only; a loss or a
      // skip leaves them alone.
      LogEventAppsFlyer("af_level_achieved", {{"af_level", std::to_string(level)}});
      LogFirebaseUserProperty("last_level_play", std::to_string(level));
      break;
    }
    // A loss sets no mark, so the first-pass event is still open for a later win or skip.
    case GAMEPLAY_STATE::LOSE:
      LogEventFirebase("stage_end", {Text("type_pass", "Lose"), Integer("level", level),
                                     Text("time_progress", TimeProgress(level, timeProgress))});
      break;
    case GAMEPLAY_STATE::START_LEVEL: {
      // Noted for untracked levels too, as TimeProgress needs it for every level. Starting a level
      // again replaces the time, so an end is measured from the latest attempt.
      gLevelStarted = {level, engine::Time::unscaledTime()};
      if (tracked && !checkLevelFirstStart(level)) {
        setLevelFirstStart(level);
        const std::string name = FirstStartKey(level);
        LogFirebaseDirectly(name);
        engine::Log::Info(name);
      }
      LogEventFirebase("stage_start", {Integer("level", level)});
      break;
    }
    case GAMEPLAY_STATE::SKIP: {
      if (tracked && !checkLevelFirstPass(level)) {
        setLevelFirstPass(level);
        const std::string name = FirstPassKey(level);
        LogEventFirebase(name, {Text("type_pass", "Skip")});
        engine::Log::InfoF("{}SKIP", name);
      }
      // A skip reports no time_progress, even when the caller passed one.
      LogEventFirebase("stage_end", {Text("type_pass", "Skip"), Integer("level", level)});
      break;
    }
  }
}

void GameAnalytics::LogFirstAppVersion() {
  LogFirebaseUserProperty("first_app_version", engine::Application::version());
}

void GameAnalytics::LogRateUsShow(int starNumber) {
  LogEventFirebase("rate_us_show", {Integer("rate_us_star", starNumber)});
}

void GameAnalytics::LogRateUs5Stars() { LogFirebaseDirectly("rate_us_5star"); }

// The screen "shop" and the button "buy" give "shop_buy".
void GameAnalytics::LogEventButton(std::string_view nameScreen, std::string_view nameButton) {
  LogEventFirebase("reward_view", {Text("button_pos", fmt::format("{}_{}", nameScreen, nameButton))});
}

void GameAnalytics::LogBackGamePlay(int level) { LogEventFirebase("back_to_menu", {Integer("level", level)}); }
void GameAnalytics::LogLevelUp(int level) { LogEventFirebase("level_up", {Integer("level", level)}); }
void GameAnalytics::LogTutorialBegin() { LogFirebaseDirectly("tutorial_begin"); }

// Reported to both SDKs; the Firebase part may wait in the queue while the AppsFlyer part leaves
// at once.
void GameAnalytics::LogTutorialComplete() {
  LogFirebaseDirectly("tutorial_complete");
  LogEventAppsFlyer("af_tutorial_completion", {});
}

// Level 3 with 2 losses sends "stage_3_fail_before_first_pass" with the value 2. The first-pass
// mark is not looked at here, so the caller must make sure the level has not been passed yet.
void GameAnalytics::LogFail(int level, int loseCount) {
  LogEventFirebase(fmt::format("stage_{}_fail_before_first_pass", level), {Integer("fail_time(s)", loseCount)});
}

// Shares the event name "reward_view" with LogEventButton; the parameter, "type" here and
// "button_pos" there, tells the two records apart.
void GameAnalytics::LogRewarded(std::string_view type) {
  LogEventFirebase("reward_view", {Text("type", std::string(type))});
}

// The last flag does not affect the record; the same goes for the one in LogSpendVirtualCurrency.
void GameAnalytics::LogEarnVirtualCurrency(int value, std::string_view source, std::string_view sourceItem, int level,
                                           bool /*eventxMas*/) {
  LogEventFirebase("earn_virtual_currency", {Integer("value", value), Text("source", std::string(source)),
                                             Text("source_item", std::string(sourceItem)), Integer("level", level)});
}

void GameAnalytics::LogSpendVirtualCurrency(std::string_view itemGame, int coins, int level,
                                            std::string_view categorize, bool /*eventmas*/) {
  LogEventFirebase("spend_virtual_currency", {Text("item_name", std::string(itemGame)), Integer("coins", coins),
                                              Text("categorize", std::string(categorize)), Integer("level", level)});
}

void GameAnalytics::LogEventUseHint(int level) { LogEventFirebase("use_hint", {Integer("level", level)}); }
void GameAnalytics::LogEventUseRotate(int level) { LogEventFirebase("use_rotate", {Integer("level", level)}); }

// A mark is 1 once set, and an absent key reads as 0, "not yet". Nothing in this class takes a
// mark back, so the first-time events do not repeat while the store is kept.
bool GameAnalytics::checkLevelFirstStart(int level) { return SDKPlayerPrefs::GetInt(FirstStartKey(level), 0) == 1; }
void GameAnalytics::setLevelFirstStart(int level) { SDKPlayerPrefs::SetInt(FirstStartKey(level), 1); }
bool GameAnalytics::checkLevelFirstPass(int level) { return SDKPlayerPrefs::GetInt(FirstPassKey(level), 0) == 1; }
void GameAnalytics::setLevelFirstPass(int level) { SDKPlayerPrefs::SetInt(FirstPassKey(level), 1); }
