/*
 * Decides whether an interstitial may show now and which network goes first, from rules seeded by
 * an asset and overwritten by server data. Instance builds the store on first use, and
 * LoadInterstitialData later replaces its positions, timings and weights. Evaluate holds the rules
 * but changes no state: CheckShowInterstitial applies the effects it reports, while
 * PreviewShowInterstitial asks for none. Clocks are in milliseconds and gaps in seconds, so
 * elapsed time goes through Extension::DeltaSecond. InitMediation draws by server weights only if
 * they were loaded before it is called.
 */
#include "game/ads/AudienceAdsManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "game/core/Extension.h"

namespace {

// The authored part of the store, as content writes it.
struct AudienceAdsSettings : engine::Asset {
  // Keep these equal to the manager's own field defaults: Instance copies all six over them, while
  // a missing asset leaves the manager's in force.
  int timeInterval = 25;
  int timeIntervalInGame = 120;
  int firstDelay = 60;
  int timeReward = 20;
  std::vector<InterstitialPositionType> defaultInterstitialPositons;
  std::string defaultMediation = "ironsource";
};

engine::Registrar reg([] {
  engine::RegisterAsset<AudienceAdsSettings>("AudienceAdsManager")
      .Field("timeInterval", &AudienceAdsSettings::timeInterval)
      .Field("timeIntervalInGame", &AudienceAdsSettings::timeIntervalInGame)
      .Field("firstDelay", &AudienceAdsSettings::firstDelay)
      .Field("timeReward", &AudienceAdsSettings::timeReward)
      .Field("defaultInterstitialPositons", &AudienceAdsSettings::defaultInterstitialPositons)
      .Field("defaultMediation", &AudienceAdsSettings::defaultMediation);
});

std::unique_ptr<AudienceAdsManager> gInstance;
// The reset destroys the store, so a reference from Instance() must not be kept across it; the
// next Instance() call builds a new one and reads the asset again.
engine::StateRegistrar reset(engine::StateScope::Run, "AudienceAdsManager", [] { gInstance.reset(); });

using nlohmann::json;

// A number field: absent reads as 0 (or `absent`); an integer in int's range is its value; anything
// else fails the entry.
bool ReadInt(const json& entry, const char* key, int absent, int& out) {
  auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) {
    out = absent;
    return true;
  }
  if (!it->is_number_integer()) return false;
  const int64_t v = it->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Weights are gathered in a local map and moved out only when all of them are valid, so a bad one
// leaves the previous weights whole. An absent or null "mediations" clears them, which sends
// InitMediation back to the default network.
bool ReadWeights(const json& entry, std::map<std::string, int>& out) {
  auto it = entry.find("mediations");
  if (it == entry.end() || it->is_null()) {
    out.clear();
    return true;
  }
  if (!it->is_object()) return false;
  std::map<std::string, int> weights;
  for (const auto& [name, w] : it->items()) {
    if (!w.is_number_integer()) return false;
    const int64_t v = w.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    weights[name] = static_cast<int>(v);
  }
  out = std::move(weights);
  return true;
}

}  // namespace

// The manager's constructor is private and std::make_unique could not call it. This struct stands
// outside the unnamed namespace because the header's friend declaration names a global one.
struct AudienceAdsManagerAccess {
  static AudienceAdsManager* Make() { return new AudienceAdsManager(); }
};

AudienceAdsManager& AudienceAdsManager::Instance() {
  if (gInstance) return *gInstance;
  // The store is set before the asset is read, so a failed load still leaves a usable object, and
  // later calls return it without trying the load again.
  gInstance.reset(AudienceAdsManagerAccess::Make());
  try {
    if (auto settings = engine::Resources::Load<AudienceAdsSettings>(kResourcePath)) {
      gInstance->timeInterval = settings->timeInterval;
      gInstance->timeIntervalInGame = settings->timeIntervalInGame;
      gInstance->firstDelay = settings->firstDelay;
      gInstance->timeReward = settings->timeReward;
      gInstance->defaultInterstitialPositons = settings->defaultInterstitialPositons;
      gInstance->defaultMediation = settings->defaultMediation;
    } else {
      engine::Log::ErrorF("AudienceAdsManager: resources/{}.json is missing; the store starts from its field defaults",
                          kResourcePath);
    }
  } catch (const std::exception& e) {
    // Content errors are --check-content's to report; the store still works from its defaults.
    engine::Log::ErrorF("AudienceAdsManager: {}", e.what());
  }
  return *gInstance;
}

void AudienceAdsManager::LoadInterstitialData(const json& list) {
  cacheInterstitialPositons.clear();
  lastTimeWatchInterstitial = Extension::UnbiasedTimeStamp();
  // Leaving here keeps the timings, weights and loadInterstialDataDone from an earlier load; only
  // the position list and the interstitial clock have changed.
  if (!list.is_array() || list.empty()) return;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    int position = 0;
    // Field by field, as the server's fields are taken in: what was read before a bad field stays.
    auto read = [&]() {
      // "positionId" is the one key an entry must have, though a null value for it passes and
      // reads as 0.
      if (!entry.is_object() || !entry.contains("positionId") || !ReadInt(entry, "positionId", 0, position))
        return false;
      int v = 0;
      // Each value is stored before the next is read. With "interval" 40 and a text "firstDelay",
      // timeInterval becomes 40, the later fields keep their values and the position is not added.
      if (!ReadInt(entry, "interval", 0, v)) return false;
      timeInterval = v;
      if (!ReadInt(entry, "firstDelay", 0, v)) return false;
      firstDelay = v;
      if (!ReadInt(entry, "rewardVideoInterval", 0, v)) return false;
      timeReward = v;
      if (!ReadWeights(entry, mediations)) return false;
      if (!ReadInt(entry, "intervalInGame", 120, v)) return false;
      timeIntervalInGame = v;
      return true;
    };
    if (!read()) {
      engine::Log::ErrorF("AudienceAdsManager: interstitials entry {} cannot be read, skipped: {}", i,
                          engine::Log::Excerpt(entry.dump(-1, ' ', false, json::error_handler_t::replace)));
      continue;
    }
    // Set only while unset, so a second load in the same run does not start the first delay over.
    if (timeInit < 0) timeInit = Extension::UnbiasedTimeStamp();
    const auto type = static_cast<InterstitialPositionType>(position);
    // A repeated position is not added twice, but its entry has already overwritten the timings
    // and weights above.
    if (std::find(cacheInterstitialPositons.begin(), cacheInterstitialPositons.end(), type) ==
        cacheInterstitialPositons.end()) {
      engine::Log::InfoF("add position {}", ToString(type));
      cacheInterstitialPositons.push_back(type);
    }
  }
  // Reached for any non-empty array, even when every entry was skipped; the position list is then
  // empty and the defaults apply.
  loadInterstialDataDone = true;
}

const std::vector<InterstitialPositionType>& AudienceAdsManager::EnabledPositions() const {
  // The reference is to a member list, and LoadInterstitialData can change both its contents and
  // which list is chosen, so callers should ask again after a load.
  return cacheInterstitialPositons.empty() ? defaultInterstitialPositons : cacheInterstitialPositons;
}

bool AudienceAdsManager::CheckCanShowPauseAds() const {
  const auto& enabled = EnabledPositions();
  return std::find(enabled.begin(), enabled.end(), InterstitialPositionType::PauseAds) != enabled.end();
}

InterstitialVerdict AudienceAdsManager::Evaluate(InterstitialPositionType positionType, double now,
                                                 Effects* effects) const {
  // Returns before the effects are filled in, so a check for None starts no clock.
  if (positionType == InterstitialPositionType::None) return {false, "position None", 0};
  // The first check of a run starts both clocks.
  const double lastInter = lastTimeWatchInterstitial < 0 ? now : lastTimeWatchInterstitial;
  const double init = timeInit < 0 ? now : timeInit;
  // Reported even when both clocks already run; CheckShowInterstitial writes it only into those
  // still unset.
  if (effects) effects->startClocksAt = now;
  const bool ingame = positionType == InterstitialPositionType::Ingame;
  InterstitialVerdict verdict{true, "allowed", 0};
  auto refuse = [&verdict](const char* rule, double secondsLeft) {
    // A refusal does not end the evaluation: the rewarded rule below must still run, because it
    // can mark the video as forgotten even when an earlier rule has refused.
    if (!verdict.allowed) return;  // the first rule that holds is the one reported
    verdict = {false, rule, std::max(0.0, secondsLeft)};
  };
  const auto& enabled = EnabledPositions();
  if (std::find(enabled.begin(), enabled.end(), positionType) == enabled.end()) refuse("position not enabled", 0);
  const double gap = ingame ? timeIntervalInGame : timeInterval;
  const double sinceInter = Extension::DeltaSecond(now, lastInter);
  // With a gap of 25 and 10 seconds elapsed, this refuses with 15 left. Exactly 25 passes. A clock
  // unset until now counts as 0 elapsed, so a first check meets the full gap.
  if (sinceInter < gap) refuse("interstitial gap", gap - sinceInter);
  const double sinceInit = Extension::DeltaSecond(now, init);
  // Strict, unlike the gap rules: with a delay of 60, exactly 60 seconds is still refused, with 0
  // seconds left.
  if (!(sinceInit > firstDelay)) refuse("first delay", firstDelay - sinceInit);
  if (lastTimeWatchReward >= 0) {
    // In-game positions use the one in-game gap after rewarded videos too, so timeReward does not
    // affect them.
    const double rewardGap = ingame ? timeIntervalInGame : timeReward;
    const double sinceReward = Extension::DeltaSecond(now, lastTimeWatchReward);
    if (sinceReward < rewardGap)
      refuse("rewarded gap", rewardGap - sinceReward);
    else if (effects)
      effects->forgetReward = true;
  }
  return verdict;
}

bool AudienceAdsManager::CheckShowInterstitial(InterstitialPositionType positionType) {
  Effects effects;
  const bool allowed = Evaluate(positionType, Extension::UnbiasedTimeStamp(), &effects).allowed;
  // Still -1 when Evaluate returned early for None; the clocks then stay as they are.
  if (effects.startClocksAt >= 0) {
    if (lastTimeWatchInterstitial < 0) lastTimeWatchInterstitial = effects.startClocksAt;
    if (timeInit < 0) timeInit = effects.startClocksAt;
  }
  if (effects.forgetReward) lastTimeWatchReward = -1;
  engine::Log::Info(allowed ? "Check Audience: true" : "Check Audience: false");
  return allowed;
}

InterstitialVerdict AudienceAdsManager::PreviewShowInterstitial(InterstitialPositionType positionType) const {
  // Since nothing is stored, previews made before the first check or load count from the present
  // moment each time, and their waiting time does not run down.
  return Evaluate(positionType, Extension::UnbiasedTimeStamp(), nullptr);
}

void AudienceAdsManager::InitMediation(const std::function<void(const std::vector<std::string>&)>& callback) {
  std::string answer = defaultMediation;
  if (loadInterstialDataDone && !mediations.empty()) {
    int total = 0;
    int sums[std::size(kKnownMediations)];
    for (size_t i = 0; i < std::size(kKnownMediations); ++i) {
      auto it = mediations.find(kKnownMediations[i]);
      // Builds running totals over the known names; other names in the map are ignored and
      // negative weights count as 0. Weights 1, 0 and 3 give sums of 1, 1 and 4.
      total += it == mediations.end() ? 0 : std::max(0, it->second);
      sums[i] = total;
    }
    // When all weights are zero there is nothing to draw from, and the default network stands.
    if (total > 0) {
      const int r = engine::Random::Range(0, total);
      // The first sum above the draw wins. With sums 1, 1, 4, a draw of 0 picks the first network
      // and 1 to 3 the third; the second adds nothing to the total and cannot be picked.
      for (size_t i = 0; i < std::size(kKnownMediations); ++i)
        if (sums[i] > r) {
          answer = kKnownMediations[i];
          break;
        }
    }
  }
  engine::Log::Info("InitMediation netw " + answer);
  // Called before this method returns, so the caller must have ready whatever the callback uses;
  // an empty std::function would throw here.
  callback({answer});
}
