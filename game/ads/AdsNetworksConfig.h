#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/ads/GettingConfigMethod.h"

// The remote-configuration document "ads_config": the network names to use and the interstitial gaps
// of the remote-config rules. Field names are its JSON keys.
struct AdsNetworksConfig {
  AdsNetworkIndexType indexType = AdsNetworkIndexType::RANDOM;  // carried, not used
  int delayToFirstInter = 60;                                   // seconds after the first open
  int interInterval = 25;                                       // seconds after the last interstitial
  int interDelayAfterRewarded = 20;                             // seconds after the last rewarded video
  std::vector<std::string> positions;                           // carried, not used
  std::vector<std::string> adNetworks{"ironsource", "mopub"};
  std::vector<double> adsNetworksShowRate{0.5, 0.5};  // carried, not used
  std::vector<std::string> logNetwork{"firebase"};    // carried, not used

  // Limits on what the document may hold: it comes from outside.
  static constexpr size_t kMaxListEntries = 32;
  static constexpr size_t kMaxNameLength = 64;
  static constexpr int kMaxSeconds = 7 * 24 * 3600;

  // Reads a document; a missing key keeps its default. Throws std::invalid_argument naming the key
  // and what was expected for text that is not a JSON object or a value of the wrong kind or range.
  static AdsNetworksConfig Parse(const std::string& json);
  // The document, keys in the order above.
  std::string ToJson() const;
};
