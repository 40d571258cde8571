#include "game/ads/AudienceAdsManager.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "game/core/Extension.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterAsset<AudienceAdsManager>("AudienceAdsManager")
      .Field("timeInterval", &AudienceAdsManager::timeInterval)
      .Field("timeIntervalInGame", &AudienceAdsManager::timeIntervalInGame)
      .Field("firstDelay", &AudienceAdsManager::firstDelay)
      .Field("timeReward", &AudienceAdsManager::timeReward)
      .Field("defaultInterstitialPositons", &AudienceAdsManager::defaultInterstitialPositons)
      .Field("defaultMediation", &AudienceAdsManager::defaultMediation);
});

std::shared_ptr<AudienceAdsManager> instance;
engine::StateRegistrar reset(engine::StateScope::Run, "AudienceAdsManager", [] { instance.reset(); });

}  // namespace

AudienceAdsManager& AudienceAdsManager::Instance() {
  if (instance) return *instance;
  try {
    auto loaded = engine::Resources::Load<AudienceAdsManager>(kResourcePath);
    // A copy: the run's clocks are not the cached asset's.
    instance = loaded ? std::make_shared<AudienceAdsManager>(*loaded) : nullptr;
  } catch (const engine::ContentError& e) {
    engine::Log::ErrorF("{}; the audience rules start from their defaults", e.what());
  }
  if (!instance) instance = std::make_shared<AudienceAdsManager>();
  return *instance;
}

const std::vector<InterstitialPositionType>& AudienceAdsManager::EnabledPositions() const {
  return cacheInterstitialPositons.empty() ? defaultInterstitialPositons : cacheInterstitialPositons;
}

bool AudienceAdsManager::CheckCanShowPauseAds() const {
  const auto& enabled = EnabledPositions();
  return std::find(enabled.begin(), enabled.end(), InterstitialPositionType::PauseAds) != enabled.end();
}

InterstitialVerdict AudienceAdsManager::Evaluate(InterstitialPositionType positionType, double now,
                                                 Effects* effects) const {
  if (positionType == InterstitialPositionType::None) return {false, "position None", 0};
  // The first check of a run starts both clocks.
  const double lastInter = lastTimeWatchInterstitial < 0 ? now : lastTimeWatchInterstitial;
  const double init = timeInit < 0 ? now : timeInit;
  if (effects) effects->startClocksAt = now;
  const bool ingame = positionType == InterstitialPositionType::Ingame;
  InterstitialVerdict verdict{true, "allowed", 0};
  auto refuse = [&verdict](const char* rule, double secondsLeft) {
    if (!verdict.allowed) return;  // the first rule that holds is the one reported
    verdict = {false, rule, std::max(0.0, secondsLeft)};
  };
  const auto& enabled = EnabledPositions();
  if (std::find(enabled.begin(), enabled.end(), positionType) == enabled.end()) refuse("position not enabled", 0);
  const double gap = ingame ? timeIntervalInGame : timeInterval;
  const double sinceInter = Extension::DeltaSecond(now, lastInter);
  if (sinceInter < gap) refuse("interstitial gap", gap - sinceInter);
  const double sinceInit = Extension::DeltaSecond(now, init);
  if (!(sinceInit > firstDelay)) refuse("first delay", firstDelay - sinceInit);
  if (lastTimeWatchReward >= 0) {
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
  if (effects.startClocksAt >= 0) {
    if (lastTimeWatchInterstitial < 0) lastTimeWatchInterstitial = effects.startClocksAt;
    if (timeInit < 0) timeInit = effects.startClocksAt;
  }
  if (effects.forgetReward) lastTimeWatchReward = -1;
  engine::Log::Info(allowed ? "Check Audience: true" : "Check Audience: false");
  return allowed;
}

InterstitialVerdict AudienceAdsManager::PreviewShowInterstitial(InterstitialPositionType positionType) const {
  return Evaluate(positionType, Extension::UnbiasedTimeStamp(), nullptr);
}

void AudienceAdsManager::InitMediation(const std::function<void(const std::vector<std::string>&)>& callback) {
  std::string answer = defaultMediation;
  if (loadInterstialDataDone && !mediations.empty()) {
    int total = 0;
    int sums[std::size(kKnownMediations)];
    for (size_t i = 0; i < std::size(kKnownMediations); ++i) {
      auto it = mediations.find(kKnownMediations[i]);
      total += it == mediations.end() ? 0 : std::max(0, it->second);
      sums[i] = total;
    }
    if (total > 0) {
      const int r = engine::Random::Range(0, total);
      for (size_t i = 0; i < std::size(kKnownMediations); ++i)
        if (sums[i] > r) {
          answer = kKnownMediations[i];
          break;
        }
    }
  }
  engine::Log::Info("InitMediation netw " + answer);
  callback({answer});
}
