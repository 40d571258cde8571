#include "game/services/GameAnalytics.h"

#include <fmt/format.h>

#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "game/services/SDKPlayerPrefs.h"

namespace {

AnalyticsBackend* gBackend = nullptr;

// The queue may be released from the thread on which Firebase reports its start-up, while game
// code keeps logging on the main thread.
std::mutex gQueueLock;
bool gFirebaseInitialized = false;
std::vector<std::function<void()>> gOnFinishFirebaseInit;

// Firebase starts (and its queue fills) within a run; the SDKs behind the logger are the executable's.
engine::StateRegistrar resetQueue(engine::StateScope::Run, "GameAnalytics queue", [] {
  std::lock_guard<std::mutex> hold(gQueueLock);
  gFirebaseInitialized = false;
  gOnFinishFirebaseInit.clear();
});
engine::StateRegistrar resetBackend(engine::StateScope::Host, "GameAnalytics backend", [] { gBackend = nullptr; });

std::string FirstStartKey(int level) { return fmt::format("stage_{}_first_start", level); }
std::string FirstPassKey(int level) { return fmt::format("stage_{}_first_pass", level); }

AnalyticsParameter Text(const char* name, std::string value) { return {name, std::move(value)}; }
AnalyticsParameter Integer(const char* name, int64_t value) { return {name, value}; }

}  // namespace

void GameAnalytics::SetBackend(AnalyticsBackend* backend) { gBackend = backend; }
AnalyticsBackend* GameAnalytics::Backend() { return gBackend; }

bool GameAnalytics::isFirebaseInitialized() {
  std::lock_guard<std::mutex> hold(gQueueLock);
  return gFirebaseInitialized;
}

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

void GameAnalytics::WhenFirebaseReady(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> hold(gQueueLock);
    if (!gFirebaseInitialized) {
      gOnFinishFirebaseInit.push_back(std::move(call));
      return;
    }
  }
  call();
}

void GameAnalytics::LogEventFirebase(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters) {
  WhenFirebaseReady([eventName, parameters] {
    if (gBackend) gBackend->FirebaseLogEvent(eventName, parameters);
  });
}

void GameAnalytics::LogFirebaseUserProperty(const std::string& userProperty, const std::string& value) {
  WhenFirebaseReady([userProperty, value] {
    if (gBackend) gBackend->FirebaseSetUserProperty(userProperty, value);
  });
}

void GameAnalytics::LogFirebaseDirectly(const std::string& eventName) { LogEventFirebase(eventName, {}); }

void GameAnalytics::LogEventAppsFlyer(const std::string& eventName,
                                      const std::map<std::string, std::string>& parameters) {
  if (gBackend) gBackend->AppsFlyerSendEvent(eventName, parameters);
}

void GameAnalytics::LogGamePlayData(int level, GAMEPLAY_STATE gameState, const UserAnalyticParam* /*param*/,
                                    std::string_view timeProgress) {
  const int amount = kCheckingLevelAmountDefault;
  const bool tracked = level < amount;
  const std::string progress(timeProgress);
  switch (gameState) {
    case GAMEPLAY_STATE::WIN: {
      if (tracked && !checkLevelFirstPass(level)) {
        setLevelFirstPass(level);
        const std::string name = FirstPassKey(level);
        LogEventFirebase(name, {Text("type_pass", "Win")});
        engine::Log::InfoF("{}WIN", name);
      }
      LogEventFirebase("stage_end",
                       {Text("type_pass", "Win"), Integer("level", level), Text("time_progress", progress)});
      LogEventAppsFlyer("af_level_achieved", {{"af_level", std::to_string(level)}});
      LogFirebaseUserProperty("last_level_play", std::to_string(level));
      break;
    }
    case GAMEPLAY_STATE::LOSE:
      LogEventFirebase("stage_end",
                       {Text("type_pass", "Lose"), Integer("level", level), Text("time_progress", progress)});
      break;
    case GAMEPLAY_STATE::START_LEVEL: {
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
      LogEventFirebase("stage_end", {Text("type_pass", "Skip"), Integer("level", level)});
      break;
    }
  }
}

void GameAnalytics::LogRateUsShow(int starNumber) {
  LogEventFirebase("rate_us_show", {Integer("rate_us_star", starNumber)});
}

void GameAnalytics::LogRateUs5Stars() { LogFirebaseDirectly("rate_us_5star"); }

bool GameAnalytics::checkLevelFirstStart(int level) { return SDKPlayerPrefs::GetInt(FirstStartKey(level), 0) == 1; }
void GameAnalytics::setLevelFirstStart(int level) { SDKPlayerPrefs::SetInt(FirstStartKey(level), 1); }
bool GameAnalytics::checkLevelFirstPass(int level) { return SDKPlayerPrefs::GetInt(FirstPassKey(level), 0) == 1; }
void GameAnalytics::setLevelFirstPass(int level) { SDKPlayerPrefs::SetInt(FirstPassKey(level), 1); }
