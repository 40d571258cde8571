#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"

// The player's identity with the game-services server and the install's attribution. Each key has
// a read accessor named after it and a write accessor "Set" + that name; reads give the listed
// default for an absent key ("absent" strings read as empty).
class BrindlePlayerPrefs {
 public:
  BrindlePlayerPrefs() = delete;

  // Called after every PlayerId write with the new id; the audience code sets it to ask for the
  // player's audience data.
  static std::function<void(int)> onPlayerIdChanged;
  // Listeners called after every PlayerId write, before onPlayerIdChanged: the audience code above
  // this layer registers one from a static initialiser (a registration, kept for the process).
  static void RegisterPlayerIdListener(void (*listener)(int));

  // "brindle_player_id", default -1 until registered; cached after the first read (for the run:
  // the cache goes with the process-state reset).
  static int PlayerId();
  static void SetPlayerId(int value);

  static std::string PlayerName();  // "brindle_player_name"
  static void SetPlayerName(std::string_view value);
  static std::string DeviceId();  // "brindle_device_id"
  static void SetDeviceId(std::string_view value);
  static std::string AdvertisingId();  // "brindle_advertising_id"
  static void SetAdvertisingId(std::string_view value);
  // "brindle_first_open", default DateTime::MinValue.
  static engine::DateTime FirstOpen();
  static void SetFirstOpen(const engine::DateTime& value);
  static std::string CampaignSource();  // "from_campaign_source", default "Default"
  static void SetCampaignSource(std::string_view value);
  static std::string NetworkSource();  // "from_network_source", default "Default"
  static void SetNetworkSource(std::string_view value);
  static std::string LoginToken();  // "login_token"
  static void SetLoginToken(std::string_view value);
  static bool FacebookLoggedIn();  // "brindle_fb_logged_in", default false
  static void SetFacebookLoggedIn(bool value);
  static std::string AvatarUrl();  // "brindle_avatar_url"
  static void SetAvatarUrl(std::string_view value);
  static std::string ReferralDynamicLink();  // "brindle_referral_dynamic_link"
  static void SetReferralDynamicLink(std::string_view value);
  static bool ReferralEventConfigured();  // "brindle_referral_event_configured", default false
  static void SetReferralEventConfigured(bool value);
  static bool ReferralReported();  // "brindle_referral_reported", default false
  static void SetReferralReported(bool value);
  static bool FcmTokenReported();  // "brindle_fcm_token_reported", default false
  static void SetFcmTokenReported(bool value);
  static std::string FcmToken();  // "brindle_fcm_token"
  static void SetFcmToken(std::string_view value);

  // The attribution SDK's id for this install, or "default" while it has none.
  static std::string AppsFlyerId();

  // int 1/0; unlike SDKPlayerPrefs::GetBoolean an absent key stores nothing.
  static bool GetBool(std::string_view key, bool def);
  static void SetBool(std::string_view key, bool value);
  static engine::DateTime GetDateTime(std::string_view key, const engine::DateTime& def);
  static void SetDateTime(std::string_view key, const engine::DateTime& value);
};
