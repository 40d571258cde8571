#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/device/Reachability.h"
#include "game/ads/AdsController.h"
#include "game/ads/AudienceAdsManager.h"
#include "game/ads/IronSourceIntances.h"
#include "game/ads/MaxInstances.h"
#include "game/ads/MopubInstances.h"
#include "platform/mediation/SimulatedMediationSdk.h"
#include "support/EngineFixture.h"
#include "tests/game/services/RecordingAnalytics.h"

namespace ads_test {

using mediation::SimulatedMediationSdk;
using AdKind = SimulatedMediationSdk::AdKind;

// The real controller, adapters and simulated network in a headless engine. The network fills every
// load half a second after it is asked and never fails a show, unless a test scripts otherwise.
class AdsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    engine::EngineConfig config;
    config.simulatedFrameDelta = frameDelta;
    engine::Engine::Init(config);
    engine::SceneManager::CreateScene("Test");
    analytics.Install();
    engine::Reachability::SetOverride(true);
    mediation::MediationProfile p;
    p.interstitialFillRate = p.rewardedFillRate = p.bannerFillRate = 1;
    p.loadLatencyMinSeconds = p.loadLatencyMaxSeconds = 0.5;
    p.displayFailureRate = 0;
    p.earlyCloseRate = 0;
    p.seed = 7;
    Sdk().SetProfile(p);
  }

  // A fresh engine and process for the next case of a table.
  void Restart() {
    TearDown();
    analytics.events.clear();
    analytics.properties.clear();
    analytics.order.clear();
    SetUp();
  }

  static SimulatedMediationSdk& Sdk() { return SimulatedMediationSdk::Instance(); }

  // The controller with adapters of the scene's kinds, in this order; the networks are not started.
  AdsController* MakeController(const std::vector<std::string>& adapters = {"MaxInstances", "IronSourceIntances",
                                                                            "MopubInstances"},
                                GettingConfigMethod mode = GettingConfigMethod::SERVER_BRINDLE) {
    engine::GameObject* root = engine::GameObject::Create("AdsController");
    AdsController* ads = root->AddComponent<AdsController>();
    ads->initNetworksAfterSeconds = -1;
    ads->loadConfigMode = mode;
    for (const std::string& kind : adapters) {
      engine::GameObject* child = engine::GameObject::Create(kind, root->transform());
      BaseAds* adapter = nullptr;
      if (kind == "MaxInstances") adapter = child->AddComponent<MaxInstances>();
      if (kind == "IronSourceIntances") adapter = child->AddComponent<IronSourceIntances>();
      if (kind == "MopubInstances") adapter = child->AddComponent<MopubInstances>();
      ads->baseadsList.push_back(adapter);
    }
    return ads;
  }

  // Rules that let every enabled position through at once.
  static void OpenServerRules() {
    AudienceAdsManager& store = AudienceAdsManager::Instance();
    store.firstDelay = -1;
    store.timeInterval = 0;
    store.timeReward = 0;
  }

  static std::vector<std::string> Sources(const AdsController& ads) {
    std::vector<std::string> out;
    for (BaseAds* n : ads.networks()) out.push_back(n->GetSource());
    return out;
  }

  // The "ad_request_type" of every "ads_info" record so far.
  std::vector<std::string> AdSteps() const {
    std::vector<std::string> out;
    for (const auto& e : analytics.Of("ads_info")) out.push_back(e.Text("ad_request_type"));
    return out;
  }
  int StepCount(const std::string& step) const {
    int n = 0;
    for (const auto& s : AdSteps()) n += s == step;
    return n;
  }

  void Seconds(double seconds) const { Frames(static_cast<int>(std::ceil(seconds / frameDelta - 1e-6))); }

  // The length of a frame; a test of exact gaps picks one that the clocks count exactly.
  float frameDelta = 1.0f / 60.0f;

  testing_support::RecordingAnalytics analytics;
};

}  // namespace ads_test
