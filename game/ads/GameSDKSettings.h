#pragma once
#include <string>

// The build's service settings: the mediation SDK key and ad-unit ids, the attribution key and app id,
// the maker's page addresses. They are settings (engine/settings: the settings file or DRUMLIN_<KEY>),
// never code. Load() reads them; a missing key is a warning, and a value not of its service's form is a
// warning too (a secret's value is never shown), and the service then starts with what it has, as the
// real network would refuse it.
class GameSDKSettings {
 public:
  GameSDKSettings() = delete;

  static inline std::string MaxSdkKey;                // "max_sdk_key": 86 letters, digits, "-", "_"
  static inline std::string MAXRewardedAdUnitId;      // "max_rewarded_ad_unit_id": 16 hex digits
  static inline std::string MAXInterstitialAdUnitId;  // "max_interstitial_ad_unit_id"
  static inline std::string MAXBannerAdUnitId;        // "max_banner_ad_unit_id": the bottom banner
  static inline std::string MAXBannerAdUnitId2;       // "max_banner_ad_unit_id_2": the top banner
  static inline std::string appsflyerKey;             // "appsflyer_dev_key": 22 letters and digits
  static inline std::string appleAppId;               // "apple_app_id": 10 digits
  static inline std::string policyUrl;                // "privacy_policy_url"; not read by the game
  static inline std::string termOfUseUrl;             // "terms_of_use_url"; not read by the game

  // Reads the mediation settings, warning once per run of each that is missing or malformed.
  static void Load();
};
