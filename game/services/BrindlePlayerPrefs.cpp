/*
 * Gives typed access to the player's identity and attribution values, which live in the key-value
 * store under the keys below. Most accessors pass straight through to SDKPlayerPrefs, and flags
 * are coded as the ints 1 and 0. The player id is the exception: it is cached in memory for the
 * run, and a write to it is announced to the registered listeners and then to onPlayerIdChanged.
 */
#include "game/services/BrindlePlayerPrefs.h"

#include <vector>

#include "engine/core/ProcessState.h"
#include "game/services/SDKPlayerPrefs.h"
#include "platform/attribution/AppsFlyer.h"

using engine::DateTime;

namespace {

// A key's text is what ties an install to its saved value: with a changed text the old value is no
// longer found and the accessor answers its default.
constexpr std::string_view kPlayerId = "brindle_player_id";
constexpr std::string_view kPlayerName = "brindle_player_name";
constexpr std::string_view kDeviceId = "brindle_device_id";
constexpr std::string_view kAdvertisingId = "brindle_advertising_id";
constexpr std::string_view kFirstOpen = "brindle_first_open";
constexpr std::string_view kCampaignSource = "from_campaign_source";
constexpr std::string_view kNetworkSource = "from_network_source";
constexpr std::string_view kLoginToken = "login_token";
constexpr std::string_view kFacebookLoggedIn = "brindle_fb_logged_in";
constexpr std::string_view kAvatarUrl = "brindle_avatar_url";
constexpr std::string_view kReferralDynamicLink = "brindle_referral_dynamic_link";
constexpr std::string_view kReferralEventConfigured = "brindle_referral_event_configured";
constexpr std::string_view kReferralReported = "brindle_referral_reported";
constexpr std::string_view kFcmTokenReported = "brindle_fcm_token_reported";
constexpr std::string_view kFcmToken = "brindle_fcm_token";

// -1: not read from the store yet.
int gCachedPlayerId = -1;
// A function-local static is built on first use, so a static initialiser in another file can
// register a listener before this file's own statics are set up.
std::vector<void (*)(int)>& PlayerIdListeners() {
  static std::vector<void (*)(int)> listeners;
  return listeners;
}

}  // namespace

std::function<void(int)> BrindlePlayerPrefs::onPlayerIdChanged;

namespace {
// The listeners are left out on purpose of the reset: static initialisers run once per process, so
// a listener dropped here would not be registered again for the next run.
engine::StateRegistrar resetStatics(engine::StateScope::Run, "BrindlePlayerPrefs", [] {
  gCachedPlayerId = -1;
  BrindlePlayerPrefs::onPlayerIdChanged = nullptr;
});
}  // namespace

// -1 means both "not read yet" and "not registered", so while the store holds no id each call asks
// it again; once a real id is read or set, the store is no longer consulted.
int BrindlePlayerPrefs::PlayerId() {
  if (gCachedPlayerId == -1) gCachedPlayerId = SDKPlayerPrefs::GetInt(kPlayerId, -1);
  return gCachedPlayerId;
}

// The cache and the store are updated before anyone is told, so a listener that calls PlayerId
// gets the new id. Writing the id already held notifies as well.
void BrindlePlayerPrefs::SetPlayerId(int value) {
  gCachedPlayerId = value;
  SDKPlayerPrefs::SetInt(kPlayerId, value);
  // Listeners run in the order they registered. One must not register another from inside this
  // loop, because growing the vector invalidates the iterators in use.
  for (auto* listener : PlayerIdListeners()) listener(value);
  if (onPlayerIdChanged) onPlayerIdChanged(value);
}

// Duplicates are not filtered: a function registered twice is called twice per write.
void BrindlePlayerPrefs::RegisterPlayerIdListener(void (*listener)(int)) { PlayerIdListeners().push_back(listener); }

std::string BrindlePlayerPrefs::PlayerName() { return SDKPlayerPrefs::GetString(kPlayerName); }
void BrindlePlayerPrefs::SetPlayerName(std::string_view value) { SDKPlayerPrefs::SetString(kPlayerName, value); }
std::string BrindlePlayerPrefs::DeviceId() { return SDKPlayerPrefs::GetString(kDeviceId); }
void BrindlePlayerPrefs::SetDeviceId(std::string_view value) { SDKPlayerPrefs::SetString(kDeviceId, value); }
std::string BrindlePlayerPrefs::AdvertisingId() { return SDKPlayerPrefs::GetString(kAdvertisingId); }
void BrindlePlayerPrefs::SetAdvertisingId(std::string_view value) { SDKPlayerPrefs::SetString(kAdvertisingId, value); }

// DateTime::MinValue marks a first open that was never recorded, so callers can compare with it
// before doing date arithmetic.
DateTime BrindlePlayerPrefs::FirstOpen() { return GetDateTime(kFirstOpen, DateTime::MinValue); }
void BrindlePlayerPrefs::SetFirstOpen(const DateTime& value) { SetDateTime(kFirstOpen, value); }

std::string BrindlePlayerPrefs::CampaignSource() { return SDKPlayerPrefs::GetString(kCampaignSource, "Default"); }
void BrindlePlayerPrefs::SetCampaignSource(std::string_view value) {
  SDKPlayerPrefs::SetString(kCampaignSource, value);
}
std::string BrindlePlayerPrefs::NetworkSource() { return SDKPlayerPrefs::GetString(kNetworkSource, "Default"); }
void BrindlePlayerPrefs::SetNetworkSource(std::string_view value) { SDKPlayerPrefs::SetString(kNetworkSource, value); }
std::string BrindlePlayerPrefs::LoginToken() { return SDKPlayerPrefs::GetString(kLoginToken); }
void BrindlePlayerPrefs::SetLoginToken(std::string_view value) { SDKPlayerPrefs::SetString(kLoginToken, value); }
bool BrindlePlayerPrefs::FacebookLoggedIn() { return GetBool(kFacebookLoggedIn, false); }
void BrindlePlayerPrefs::SetFacebookLoggedIn(bool value) { SetBool(kFacebookLoggedIn, value); }
std::string BrindlePlayerPrefs::AvatarUrl() { return SDKPlayerPrefs::GetString(kAvatarUrl); }
void BrindlePlayerPrefs::SetAvatarUrl(std::string_view value) { SDKPlayerPrefs::SetString(kAvatarUrl, value); }
std::string BrindlePlayerPrefs::ReferralDynamicLink() { return SDKPlayerPrefs::GetString(kReferralDynamicLink); }
void BrindlePlayerPrefs::SetReferralDynamicLink(std::string_view value) {
  SDKPlayerPrefs::SetString(kReferralDynamicLink, value);
}
bool BrindlePlayerPrefs::ReferralEventConfigured() { return GetBool(kReferralEventConfigured, false); }
void BrindlePlayerPrefs::SetReferralEventConfigured(bool value) { SetBool(kReferralEventConfigured, value); }
bool BrindlePlayerPrefs::ReferralReported() { return GetBool(kReferralReported, false); }
void BrindlePlayerPrefs::SetReferralReported(bool value) { SetBool(kReferralReported, value); }
bool BrindlePlayerPrefs::FcmTokenReported() { return GetBool(kFcmTokenReported, false); }
void BrindlePlayerPrefs::SetFcmTokenReported(bool value) { SetBool(kFcmTokenReported, value); }
std::string BrindlePlayerPrefs::FcmToken() { return SDKPlayerPrefs::GetString(kFcmToken); }
void BrindlePlayerPrefs::SetFcmToken(std::string_view value) { SDKPlayerPrefs::SetString(kFcmToken, value); }

// Asked of the SDK at each call and not stored, so the answer can turn from "default" into a real
// id within a run.
std::string BrindlePlayerPrefs::AppsFlyerId() {
  const std::string id = platform::attribution::AppsFlyer::getAppsFlyerId();
  return id.empty() ? "default" : id;
}

// Only a stored 1 is true; 0 or a stray 2 reads as false. The default takes the same coding: with
// an absent key, def = true becomes 1, and 1 == 1 gives true.
bool BrindlePlayerPrefs::GetBool(std::string_view key, bool def) {
  return SDKPlayerPrefs::GetInt(key, def ? 1 : 0) == 1;
}
void BrindlePlayerPrefs::SetBool(std::string_view key, bool value) { SDKPlayerPrefs::SetInt(key, value ? 1 : 0); }

DateTime BrindlePlayerPrefs::GetDateTime(std::string_view key, const DateTime& def) {
  return SDKPlayerPrefs::GetDateTime(key, def);
}
void BrindlePlayerPrefs::SetDateTime(std::string_view key, const DateTime& value) {
  SDKPlayerPrefs::SetDateTime(key, value);
}
