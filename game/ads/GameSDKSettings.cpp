/*
 * Fills the static strings of GameSDKSettings from the engine's settings. Load() passes the
 * mediation values through Read(), which compares each with its expected form and returns the
 * value whatever the outcome, so a bad value costs a log line and not the start. The strings and
 * the record of warnings already given are emptied together by the run-scoped reset, so a new run
 * begins with neither values nor muted warnings.
 */
#include "game/ads/GameSDKSettings.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/settings/Settings.h"

namespace {

using engine::Settings;

// Keys already warned about in this run. Read() skips the check and the log for a key found here
// but still returns its value, so calling Load() again does not repeat the warnings.
std::set<std::string> warned;

engine::StateRegistrar reset(engine::StateScope::Run, "GameSDKSettings", [] {
  GameSDKSettings::MaxSdkKey.clear();
  GameSDKSettings::MAXRewardedAdUnitId.clear();
  GameSDKSettings::MAXInterstitialAdUnitId.clear();
  GameSDKSettings::MAXBannerAdUnitId.clear();
  GameSDKSettings::MAXBannerAdUnitId2.clear();
  GameSDKSettings::appsflyerKey.clear();
  GameSDKSettings::appleAppId.clear();
  GameSDKSettings::policyUrl.clear();
  GameSDKSettings::termOfUseUrl.clear();
  warned.clear();
});

struct Declarations {
  Declarations() {
    for (const char* key : {"max_sdk_key", "max_rewarded_ad_unit_id", "max_interstitial_ad_unit_id",
                            "max_banner_ad_unit_id", "max_banner_ad_unit_id_2", "apple_app_id"})
      Settings::Declare(key, Settings::Kind::Text);
  }
} declarations;

// True when `s` has exactly `length` characters and each one passes `accept` or occurs in `extra`.
// The characters are taken as unsigned char because the <cctype> functions are undefined for
// negative values other than EOF.
bool AllOf(const std::string& s, size_t length, int (*accept)(int), const char* extra = "") {
  return s.size() == length && std::all_of(s.begin(), s.end(), [&](unsigned char c) {
           return accept(c) || (c && std::string_view(extra).find(static_cast<char>(c)) != std::string_view::npos);
         });
}

// The setting, warning (once a run) when it is missing or not of its form.
std::string Read(const char* key, bool (*wellFormed)(const std::string&), const char* form) {
  std::string value = Settings::Get(key, "");
  if (warned.count(key)) return value;
  if (value.empty()) {
    warned.insert(key);
    engine::Log::WarningF("Setting {} ({}) is not set; the network starts without it", key,
                          Settings::EnvironmentName(key));
  } else if (!wellFormed(value)) {
    warned.insert(key);
    engine::Log::WarningF("{}: {} is not {}", Settings::SourceOf(key), Settings::Redacted(key), form);
  }
  return value;
}

bool IsSdkKey(const std::string& s) {
  return AllOf(
      s, 86, [](int c) { return std::isalnum(c); }, "-_");
}
bool IsAdUnit(const std::string& s) {
  return AllOf(s, 16, [](int c) { return std::isxdigit(c); });
}

}  // namespace

void GameSDKSettings::Load() {
  MaxSdkKey = Read("max_sdk_key", IsSdkKey, "an SDK key (86 letters, digits, \"-\" and \"_\")");
  MAXRewardedAdUnitId = Read("max_rewarded_ad_unit_id", IsAdUnit, "an ad-unit id (16 hexadecimal digits)");
  MAXInterstitialAdUnitId = Read("max_interstitial_ad_unit_id", IsAdUnit, "an ad-unit id (16 hexadecimal digits)");
  MAXBannerAdUnitId = Read("max_banner_ad_unit_id", IsAdUnit, "an ad-unit id (16 hexadecimal digits)");
  MAXBannerAdUnitId2 = Read("max_banner_ad_unit_id_2", IsAdUnit, "an ad-unit id (16 hexadecimal digits)");
  // These four are stored as they are found: no form is checked, no warning is given, and an unset
  // one becomes an empty string.
  appsflyerKey = Settings::Get("appsflyer_dev_key", "");
  appleAppId = Settings::Get("apple_app_id", "");
  policyUrl = Settings::Get("privacy_policy_url", "");
  termOfUseUrl = Settings::Get("terms_of_use_url", "");
}
