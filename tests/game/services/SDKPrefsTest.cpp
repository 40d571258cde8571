/*
 * Checks how typed player settings turn into entries of an on-disk key-value store and back again.
 * Where a typed setter is followed by a raw store read, the stored form is pinned; where a raw
 * write is followed by a typed getter, the decoding is. SDKPlayerPrefs and BrindlePlayerPrefs are
 * the two typed layers, and SDKLogsPrefs adds named session values. Every test starts on an empty
 * store, and Reopen() drops the process state so that later reads come from what was stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/SDKLogsPrefs.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/services/StoreFixture.h"
#include "platform/attribution/AppsFlyer.h"

namespace {

using engine::Clock;
using engine::DateTime;
using engine::DateTimeKind;
using engine::KeyValueStore;

using SDKPrefsTest = prefs_test::StoreTest;

// GetBoolean is a read that can write: an absent key gets the default stored as 1 or 0, and from
// then on the stored value decides. The raw reads fall back to -9, which neither state produces,
// so a missing key would show.
TEST_F(SDKPrefsTest, GetBooleanStoresTheDefaultOnFirstRead) {
  EXPECT_TRUE(SDKPlayerPrefs::GetBoolean("k", true));
  EXPECT_EQ(store.GetInt("k", -9), 1);
  EXPECT_TRUE(SDKPlayerPrefs::GetBoolean("k", false)) << "the stored value wins over a later default";
  store.DeleteKey("k");
  EXPECT_FALSE(SDKPlayerPrefs::GetBoolean("k", false));
  EXPECT_EQ(store.GetInt("k", -9), 0);
}

// Booleans are stored as ints and only 1 is true, so 2 and -1 read as false. The default passed is
// true throughout, so a false result must have come from the stored number. Both typed layers have
// to agree on this.
TEST_F(SDKPrefsTest, OnlyOneReadsAsTrue) {
  const struct {
    int stored;
    bool expected;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const auto& c : cases) {
    store.SetInt("b", c.stored);
    EXPECT_EQ(SDKPlayerPrefs::GetBoolean("b", true), c.expected) << c.stored;
    EXPECT_EQ(BrindlePlayerPrefs::GetBool("b", true), c.expected) << c.stored;
  }
  SDKPlayerPrefs::SetBoolean("b", true);
  EXPECT_EQ(store.GetInt("b"), 1);
  SDKPlayerPrefs::SetBoolean("b", false);
  EXPECT_EQ(store.GetInt("b"), 0);
}

// A key holding another kind than the read expects: logged with the key, left as it is, and the
// read gives its default.
TEST_F(SDKPrefsTest, KeysOfAnotherKindReadAsTheDefault) {
  // Capturing starts before the first mismatched read because the lines are counted: three boolean
  // reads, then GetInt, GetFloat, GetString, GetDateTime, GetIntArray and GetBoolArray, at one
  // line each, make the 9 expected below.
  engine::LogCapture log;
  store.SetString("b", "1");
  EXPECT_TRUE(SDKPlayerPrefs::GetBoolean("b", true));
  EXPECT_FALSE(SDKPlayerPrefs::GetBoolean("b", false));
  EXPECT_TRUE(log.Contains("Prefs \"b\": holds a string, not an int; read as true"));
  EXPECT_EQ(store.GetString("b"), "1") << "no default was written over it";
  EXPECT_FALSE(BrindlePlayerPrefs::GetBool("b", false));

  store.SetInt("i", 7);
  store.SetFloat("f", 1.5f);
  EXPECT_EQ(SDKPlayerPrefs::GetInt("f", -1), -1);
  EXPECT_EQ(SDKPlayerPrefs::GetFloat("i", 0.5f), 0.5f);
  EXPECT_EQ(SDKPlayerPrefs::GetString("i", "def"), "def");
  EXPECT_TRUE(log.Contains("Prefs \"i\": holds an int, not a string; read as \"def\""));
  EXPECT_EQ(SDKPlayerPrefs::GetDateTime("i", DateTime(2020, 1, 1)), DateTime(2020, 1, 1));
  EXPECT_TRUE(SDKPlayerPrefs::GetIntArray("i").empty());
  EXPECT_TRUE(SDKPlayerPrefs::GetBoolArray("f").empty());
  EXPECT_EQ(log.entries().size(), 9u);
  EXPECT_EQ(store.GetInt("i"), 7);
  EXPECT_EQ(store.GetFloat("f"), 1.5f);
  // Reads of the right kind, or of absent keys, say nothing.
  log.Clear();
  EXPECT_EQ(SDKPlayerPrefs::GetInt("i", -1), 7);
  EXPECT_EQ(SDKPlayerPrefs::GetString("absent", "d"), "d");
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(SDKPrefsTest, ArraysEncodeWithTrailingBars) {
  // Each element is followed by a bar, the last one included, so 3 and 4 become "3|4|". That
  // closing bar lets the decoder drop the piece after it without losing an element.
  SDKPlayerPrefs::SetIntArray("k", {3, 4});
  EXPECT_EQ(store.GetString("k"), "3|4|");
  EXPECT_EQ(SDKPlayerPrefs::GetIntArray("k"), (std::vector<int>{3, 4}));
  SDKPlayerPrefs::SetIntArray("k", {});
  // An empty array is not the same as no array: the key stays present, and the "x" fallback would
  // appear if it had been removed.
  EXPECT_TRUE(store.HasKey("k"));
  EXPECT_EQ(store.GetString("k", "x"), "");
  EXPECT_TRUE(SDKPlayerPrefs::GetIntArray("k").empty());
  SDKPlayerPrefs::SetIntArray("k", {-2147483647 - 1, 0});
  EXPECT_EQ(SDKPlayerPrefs::GetIntArray("k"), (std::vector<int>{-2147483647 - 1, 0}));

  SDKPlayerPrefs::SetBoolArray("b", {true, false, true});
  EXPECT_EQ(store.GetString("b"), "True|False|True|");
  EXPECT_EQ(SDKPlayerPrefs::GetBoolArray("b"), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(SDKPlayerPrefs::GetBoolArray("absent").empty());
  EXPECT_TRUE(SDKPlayerPrefs::GetIntArray("absent").empty());
}

// Decoding splits at the bars, drops the last piece and parses the rest. "3|4" splits into 3 and 4
// and loses the 4, while "3|x|" gives an empty array and not {3}, since one bad piece discards the
// whole. Spaces around a number and a leading plus are accepted; 99999999999 is beyond the int
// range and counts as bad.
TEST_F(SDKPrefsTest, ArrayTextIsDecodedPieceByPiece) {
  const struct {
    const char* text;
    std::vector<int> expected;
  } ints[] = {
      {"3|4", {3}},  // the last piece is always dropped
      {"|", {}},
      {" 7 |+8|", {7, 8}},
      {"3|x|", {}},   // not a number: nothing
      {"3||4|", {}},  // an empty piece is no number
      {"99999999999|", {}},
  };
  for (const auto& c : ints) {
    store.SetString("k", c.text);
    EXPECT_EQ(SDKPlayerPrefs::GetIntArray("k"), c.expected) << c.text;
  }
  store.SetString("b", "true|FALSE|");
  EXPECT_EQ(SDKPlayerPrefs::GetBoolArray("b"), (std::vector<bool>{true, false}));

  engine::LogCapture log;
  store.SetString("b", "True|yes|");
  EXPECT_TRUE(SDKPlayerPrefs::GetBoolArray("b").empty());
  EXPECT_TRUE(log.Contains("Prefs \"b\": \"yes\" in \"True|yes|\" is not True or False; read as an empty array"));
  EXPECT_EQ(store.GetString("b"), "True|yes|") << "a bad read never rewrites the stored text";
}

// The text is a signed 64-bit number with 100-nanosecond UTC ticks in the low bits and the kind in
// the top two. For the UTC value, 638397614450000000 ticks plus 2^62 give 5250083632877387904. The
// local 05:04:05, two hours ahead, is the same instant, so the same ticks plus -2^63 give
// -8584974422404775808.
TEST_F(SDKPrefsTest, DateTimesRoundTripThroughTheirBinaryText) {
  Zone("UTC-2");  // two hours ahead of UTC
  const DateTime utc(2024, 1, 2, 3, 4, 5, DateTimeKind::Utc);
  SDKPlayerPrefs::SetDateTime("t", utc);
  EXPECT_EQ(store.GetString("t"), "5250083632877387904");
  EXPECT_EQ(SDKPlayerPrefs::GetDateTime("t", DateTime::MinValue), utc);
  EXPECT_EQ(SDKPlayerPrefs::GetDateTime("t", DateTime::MinValue).Kind(), DateTimeKind::Utc);

  const DateTime local(2024, 1, 2, 5, 4, 5, DateTimeKind::Local);
  SDKPlayerPrefs::SetDateTime("t", local);
  EXPECT_EQ(store.GetString("t"), "-8584974422404775808");
  const DateTime back = SDKPlayerPrefs::GetDateTime("t", DateTime::MinValue);
  EXPECT_EQ(back, local);
  EXPECT_EQ(back.Kind(), DateTimeKind::Local);
}

// The default comes back for each row, with a log line only where the row asks for one.
// 4611686018427387903 does parse as a number, but it is 2^62 - 1, more ticks than the end of the
// year 9999 has.
TEST_F(SDKPrefsTest, DateTimeTextThatIsNoDateGivesTheDefault) {
  const DateTime def(2020, 5, 6);
  EXPECT_EQ(SDKPlayerPrefs::GetDateTime("absent", def), def);
  const struct {
    const char* text;
    bool logged;
  } cases[] = {{"", false}, {"abc", true}, {"12x", true}, {"4611686018427387903", true}};
  for (const auto& c : cases) {
    engine::LogCapture log;
    store.SetString("t", c.text);
    EXPECT_EQ(SDKPlayerPrefs::GetDateTime("t", def), def) << c.text;
    EXPECT_EQ(log.ContainsPrefix("Prefs \"t\": "), c.logged) << c.text;
    EXPECT_EQ(store.GetString("t"), c.text);
  }
}

TEST_F(SDKPrefsTest, SessionKeysDefaults) {
  // The expected first open time is worked out after the getter has already read the clock, so a
  // running clock could make the two differ.
  Clock::UseVirtual(1'704'164'645'000'000);
  EXPECT_TRUE(SDKLogsPrefs::firstOpen());
  EXPECT_EQ(store.GetInt("first_run", -9), 1) << "the first read stores true";
  EXPECT_EQ(SDKLogsPrefs::firstOpenTime(), DateTime::UnbiasedNow().AddDays(-1));
  EXPECT_FALSE(store.HasKey("first_open_time"));
  EXPECT_EQ(SDKLogsPrefs::SessionID(), -1);
  EXPECT_EQ(SDKLogsPrefs::EngageDay(), -1);
  EXPECT_EQ(SDKLogsPrefs::EngageTimeToday(), 0);
  EXPECT_EQ(SDKLogsPrefs::DayFromInstall(), -1);
  EXPECT_EQ(SDKLogsPrefs::Source(), "Default");
  EXPECT_FALSE(SDKLogsPrefs::isInterInGame());
}

// Each value written differs from the default in the test above, so a setter that stored nothing
// would be caught after the reopen. Session 0 in particular must stay distinct from -1, the answer
// for an absent key.
TEST_F(SDKPrefsTest, SessionKeysPersist) {
  const DateTime opened = DateTime(2024, 3, 4, 5, 6, 7, DateTimeKind::Utc);
  SDKLogsPrefs::SetFirstOpen(false);
  SDKLogsPrefs::SetFirstOpenTime(opened);
  SDKLogsPrefs::SetSessionID(0);
  SDKLogsPrefs::SetEngageDay(3);
  SDKLogsPrefs::SetEngageTimeToday(2);
  SDKLogsPrefs::SetDayFromInstall(5);
  SDKLogsPrefs::SetSource("store");
  SDKLogsPrefs::SetIsInterInGame(true);
  Reopen();
  // Read raw before firstOpen() is called, because that getter would itself store a value if the
  // key were missing.
  EXPECT_EQ(store.GetInt("first_run", -9), 0);
  EXPECT_FALSE(SDKLogsPrefs::firstOpen());
  EXPECT_EQ(SDKLogsPrefs::firstOpenTime(), opened);
  EXPECT_EQ(SDKLogsPrefs::SessionID(), 0);
  EXPECT_EQ(SDKLogsPrefs::EngageDay(), 3);
  EXPECT_EQ(SDKLogsPrefs::EngageTimeToday(), 2);
  EXPECT_EQ(SDKLogsPrefs::DayFromInstall(), 5);
  EXPECT_EQ(SDKLogsPrefs::Source(), "store");
  EXPECT_TRUE(SDKLogsPrefs::isInterInGame());
}

TEST_F(SDKPrefsTest, PlayerIdIsCachedAndEachWriteAsksForAudienceData) {
  std::vector<int> requests;
  BrindlePlayerPrefs::onPlayerIdChanged = [&](int id) { requests.push_back(id); };
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), -1);
  BrindlePlayerPrefs::SetPlayerId(42);
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), 42);
  EXPECT_EQ(store.GetInt("brindle_player_id"), 42);
  EXPECT_EQ(requests, std::vector<int>{42});

  // Writing past the class leaves the held 42 in place; Reopen() drops it, and the 7 then comes
  // from the store. Picking up an id by reading does not call the listener, so the single request
  // from SetPlayerId remains.
  store.SetInt("brindle_player_id", 7);
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), 42) << "read once, then cached";
  Reopen();
  EXPECT_EQ(BrindlePlayerPrefs::PlayerId(), 7);
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(SDKPrefsTest, IdentityKeysDefaultsAndPersistence) {
  EXPECT_EQ(BrindlePlayerPrefs::PlayerName(), "");
  EXPECT_EQ(BrindlePlayerPrefs::FirstOpen(), DateTime::MinValue);
  EXPECT_EQ(BrindlePlayerPrefs::CampaignSource(), "Default");
  EXPECT_EQ(BrindlePlayerPrefs::NetworkSource(), "Default");
  EXPECT_EQ(BrindlePlayerPrefs::LoginToken(), "");
  EXPECT_FALSE(BrindlePlayerPrefs::FacebookLoggedIn());
  EXPECT_FALSE(BrindlePlayerPrefs::ReferralEventConfigured());
  EXPECT_FALSE(BrindlePlayerPrefs::ReferralReported());
  EXPECT_FALSE(BrindlePlayerPrefs::FcmTokenReported());
  EXPECT_FALSE(store.HasKey("brindle_fb_logged_in")) << "GetBool writes no default";
  EXPECT_EQ(BrindlePlayerPrefs::AppsFlyerId(), "default");
  // The "default" returned above was not kept: once the attribution SDK is open, the same getter
  // gives its id.
  platform::attribution::AppsFlyer::Open(store.filePath().parent_path());
  EXPECT_EQ(BrindlePlayerPrefs::AppsFlyerId().size(), 32u) << "the SDK's install id once it has one";

  const DateTime first(2023, 9, 10, 11, 12, 13, DateTimeKind::Utc);
  BrindlePlayerPrefs::SetPlayerName("Player 9");
  BrindlePlayerPrefs::SetDeviceId("dev-1");
  BrindlePlayerPrefs::SetAdvertisingId("ad-1");
  BrindlePlayerPrefs::SetFirstOpen(first);
  BrindlePlayerPrefs::SetCampaignSource("camp");
  BrindlePlayerPrefs::SetNetworkSource("net");
  BrindlePlayerPrefs::SetLoginToken("tok");
  BrindlePlayerPrefs::SetFacebookLoggedIn(true);
  BrindlePlayerPrefs::SetAvatarUrl("a");
  BrindlePlayerPrefs::SetReferralDynamicLink("r");
  BrindlePlayerPrefs::SetReferralEventConfigured(true);
  BrindlePlayerPrefs::SetReferralReported(true);
  BrindlePlayerPrefs::SetFcmTokenReported(true);
  BrindlePlayerPrefs::SetFcmToken("f");
  Reopen();
  EXPECT_EQ(BrindlePlayerPrefs::PlayerName(), "Player 9");
  // The raw reads here and below fix the key names. Renaming a key would leave values from earlier
  // launches unreachable, even though setter and getter still agreed with each other.
  EXPECT_EQ(store.GetString("brindle_device_id"), "dev-1");
  EXPECT_EQ(BrindlePlayerPrefs::DeviceId(), "dev-1");
  EXPECT_EQ(BrindlePlayerPrefs::AdvertisingId(), "ad-1");
  EXPECT_EQ(BrindlePlayerPrefs::FirstOpen(), first);
  EXPECT_EQ(store.GetString("from_campaign_source"), "camp");
  EXPECT_EQ(BrindlePlayerPrefs::NetworkSource(), "net");
  EXPECT_EQ(BrindlePlayerPrefs::LoginToken(), "tok");
  EXPECT_EQ(store.GetInt("brindle_fb_logged_in"), 1);
  EXPECT_TRUE(BrindlePlayerPrefs::FacebookLoggedIn());
  EXPECT_EQ(BrindlePlayerPrefs::AvatarUrl(), "a");
  EXPECT_EQ(BrindlePlayerPrefs::ReferralDynamicLink(), "r");
  EXPECT_TRUE(BrindlePlayerPrefs::ReferralEventConfigured());
  EXPECT_TRUE(BrindlePlayerPrefs::ReferralReported());
  EXPECT_TRUE(BrindlePlayerPrefs::FcmTokenReported());
  EXPECT_EQ(store.GetString("brindle_fcm_token"), "f");
}

}  // namespace
