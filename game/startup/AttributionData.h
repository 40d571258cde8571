#pragma once
// What the two AppsFlyer starters do with the attribution data the SDK delivers as JSON text.
#include <optional>
#include <string>
#include <vector>

#include "game/services/GameAnalytics.h"

namespace attribution_data {

// The entries of `text` that have both a key and a value, logged one by one under `logPrefix`
// ("conversionData "), as string parameters in key order; nothing when the text is not attribution
// data (logged).
std::optional<std::vector<AnalyticsParameter>> Entries(const std::string& text, const char* logPrefix);

// The text of an entry, or nothing when it is absent.
const std::string* Find(const std::vector<AnalyticsParameter>& entries, const std::string& key);

// "has_sent_conversionData" and "has_sent_facebook_deeplink", int 0/1.
constexpr const char* kHasSentConversionData = "has_sent_conversionData";
constexpr const char* kHasSentFacebookDeeplink = "has_sent_facebook_deeplink";

}  // namespace attribution_data
