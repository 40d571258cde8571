#include "platform/attribution/AppsFlyer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings/Settings.h"
#include "platform/LocalServer.h"
#include "platform/ServiceFixture.h"
#include "platform/analytics/AnalyticsRows.h"
#include "platform/analytics/AnalyticsStore.h"

namespace {

namespace fs = std::filesystem;
using platform::attribution::AppsFlyer;
using testing_support::FramesUntil;
using testing_support::LocalServer;

// Keeps the callbacks in order of arrival, each as a word, a space and the payload. Tests cut the
// word off by length: 8 characters for "success " and 5 for "open ".
struct Listener : platform::attribution::IAppsFlyerConversionData {
  void onConversionDataSuccess(const std::string& data) override { calls.push_back("success " + data); }
  void onConversionDataFail(const std::string& error) override { calls.push_back("fail " + error); }
  void onAppOpenAttribution(const std::string& data) override { calls.push_back("open " + data); }
  void onAppOpenAttributionFailure(const std::string& error) override { calls.push_back("openfail " + error); }
  std::vector<std::string> calls;
};

class AppsFlyerTest : public testing_support::ServiceTest {};

TEST_F(AppsFlyerTest, TheInstallIdIsKeptAndTheServerAnswersConversionDataForIt) {
  const std::string afid = AppsFlyer::getAppsFlyerId();
  ASSERT_EQ(afid.size(), 32u);
  Relaunch(kFirstLaunch + kHour);
  EXPECT_EQ(AppsFlyer::getAppsFlyerId(), afid) << "one id per install";

  LocalServer::WriteFile(dir / "attribution.json",
                         R"({"default": {"media_source": "organic"},
                             "installs": {")" +
                             afid + R"(": {"campaign_id": "c-42", "media_source": "adnet"}}})");
  // The attribution file has to be written before this, and it names the install by its id, so the
  // id is fetched first of all.
  LocalServer server(dir / "server", {"--attribution", (dir / "attribution.json").string()});
  ASSERT_TRUE(server.ok());
  engine::Settings::Load(dir / "none.json", {{"DRUMLIN_SERVER_URL", server.url()}});

  Listener listener;
  AppsFlyer::initSDK("dev-key", "app-id", &listener);
  AppsFlyer::startSDK();
  AppsFlyer::startSDK();  // once a run
  // The answer comes through the HTTP worker, so the number of frames it takes is not fixed.
  ASSERT_TRUE(FramesUntil([&] { return !listener.calls.empty(); }));
  // Three more frames give a second callback, caused by the repeated start, the chance to show
  // itself before the count is checked.
  Frames(3);
  ASSERT_EQ(listener.calls.size(), 1u);
  std::string error;
  const auto data = AppsFlyer::CallbackStringToDictionary(listener.calls[0].substr(8), error);
  EXPECT_EQ(data.at("campaign_id"), "c-42") << listener.calls[0];

  // Another install has none of its own: the server's default, or a 404 where there is none.
  fs::remove(dir / AppsFlyer::kIdFileName);
  // The first server ends before the second one starts on the same data folder.
  server.Stop();
  LocalServer::WriteFile(dir / "attribution.json", R"({"installs": {}})");
  LocalServer none(dir / "server", {"--attribution", (dir / "attribution.json").string()});
  // With the id file deleted, the fresh process has nothing to read back and makes a new id, as a
  // new install would.
  Relaunch(kFirstLaunch + 2 * kHour);
  EXPECT_NE(AppsFlyer::getAppsFlyerId(), afid);
  engine::Settings::Load(dir / "none.json", {{"DRUMLIN_SERVER_URL", none.url()}});
  Listener other;
  AppsFlyer::initSDK("dev-key", "app-id", &other);
  AppsFlyer::startSDK();
  ASSERT_TRUE(FramesUntil([&] { return !other.calls.empty(); }));
  // The file now has neither an entry for this install nor a default, so the server answers 404,
  // which reaches the listener as a failure and not as empty data.
  EXPECT_EQ(other.calls[0], "fail no conversion data for this install (HTTP 404)");
}

TEST_F(AppsFlyerTest, EventsAndTheCustomerIdLandInTheStoreAndNoServerFailsCleanly) {
  AppsFlyer::sendEvent("af_level_achieved", {{"af_level", "3"}});
  AppsFlyer::setCustomerUserId("42");
  AppsFlyer::updateServerUninstallToken("secret-push-token");
  const testing_support::AnalyticsRows rows(dir / platform::AnalyticsStore::kFileName);
  ASSERT_EQ(rows.Names("appsflyer"), std::vector<std::string>{"af_level_achieved"});
  EXPECT_EQ(rows.events[0].Value("af_level"), "3");
  EXPECT_EQ(rows.events[0].params[0].type, "string");
  EXPECT_EQ(rows.Property("customer_user_id", "appsflyer"), "42");
  // The push token must not turn up in any stored user property.
  for (const auto& p : rows.properties) EXPECT_EQ(p.value.find("secret"), std::string::npos);

  Listener listener;
  AppsFlyer::initSDK("", "", &listener);
  AppsFlyer::startSDK();
  // Even a failure that is known at once waits for the next frame, so the caller is not called
  // back before its start call has returned.
  EXPECT_TRUE(listener.calls.empty()) << "never inside the call";
  Frames(1);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].rfind("fail ", 0), 0u);

  // The next launch is opened through a deep link (on a desktop, from the settings).
  Relaunch(kFirstLaunch + kHour);
  engine::Settings::Load("", {{"DRUMLIN_APPSFLYER_DEEP_LINK",
                               "https://drumlin.example/open?campaign_id=spring%20sale&media_source=web&flag#top"}});
  // The listener is reused, and the failure from the first launch would otherwise be counted
  // below.
  listener.calls.clear();
  AppsFlyer::initSDK("", "", &listener);
  AppsFlyer::startSDK();
  Frames(1);
  // The opening through the link is reported first, ahead of the second callback of this start.
  ASSERT_EQ(listener.calls.size(), 2u);
  std::string error;
  ASSERT_EQ(listener.calls[0].rfind("open ", 0), 0u) << listener.calls[0];
  const auto data = AppsFlyer::CallbackStringToDictionary(listener.calls[0].substr(5), error);
  // Only the query part counts: %20 is decoded to a space, a name without an equals sign gets an
  // empty text, and the fragment after # is dropped.
  EXPECT_EQ(data, (std::map<std::string, std::string>{
                      {"campaign_id", "spring sale"}, {"flag", ""}, {"media_source", "web"}}));
}

TEST(AppsFlyerDataTest, TheHelperTurnsAnObjectIntoTextsAndRefusesAnythingElse) {
  std::string error;
  const auto data = AppsFlyer::CallbackStringToDictionary(
      R"({"campaign_id": "c1", "is_first_launch": true, "cost": 0.5, "n": 3, "gone": null, "deep": {"a": 1}})", error);
  EXPECT_TRUE(error.empty());
  // The null entry is left out altogether, numbers and booleans become their JSON text, and a
  // nested object stays one entry as compact JSON.
  EXPECT_EQ(
      data,
      (std::map<std::string, std::string>{
          {"campaign_id", "c1"}, {"cost", "0.5"}, {"deep", R"({"a":1})"}, {"is_first_launch", "true"}, {"n", "3"}}));
  std::string many = "{";
  // The loop includes the limit itself, so the object has one entry too many. It reads
  // {"k0":1,"k1":1 and so on.
  for (size_t i = 0; i <= AppsFlyer::kMaxEntries; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  many += "}";
  for (const std::string& bad : {std::string("[1]"), std::string("not json"), std::string("\"x\""), many,
                                 "{\"a\": \"" + std::string(AppsFlyer::kMaxDataBytes, 'x') + "\"}"}) {
    // Cleared each time, so that every refusal has to set its own message and cannot pass on the
    // one before.
    error.clear();
    EXPECT_TRUE(AppsFlyer::CallbackStringToDictionary(bad, error).empty()) << bad.substr(0, 30);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
