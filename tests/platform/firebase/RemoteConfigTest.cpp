/*
 * Checks the remote configuration service from three sides: how a text value converts to numbers
 * and booleans, which server answers the parser takes, and how values pass through fetch,
 * activation and the file kept on disk. The fixture starts a local server from a JSON file, points
 * the settings at its URL and runs frames until the callbacks arrive. Within a test the steps
 * build on each other: a value activated early must outlive a stopped server, a relaunch or a
 * failed fetch later on.
 */
#include "platform/firebase/RemoteConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/settings/Settings.h"
#include "platform/LocalServer.h"
#include "platform/ServiceFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::firebase::ConfigValue;
using platform::firebase::FetchResult;
using platform::firebase::RemoteConfig;
using platform::firebase::ValueSource;
using testing_support::FramesUntil;
using testing_support::LocalServer;

TEST(RemoteConfigValueTest, TheServicesOwnConversions) {
  struct Case {
    std::string text;
    int64_t asLong;
    double asDouble;
    bool asBool;
  };
  // Text converts as a whole or counts as zero, so "12abc" and " 3" give 0 for both number types.
  // AsLong drops the fraction toward zero: "-5.9" gives -5, not -6. The last row is past the int64
  // range, so AsLong gives 0 while AsDouble still holds 1e20. For AsBool a number is true just as
  // "1"; "42" is false.
  const Case cases[] = {
      {"42", 42, 42.0, false},
      {"-7", -7, -7.0, false},
      {"5.0", 5, 5.0, false},
      {"5.9", 5, 5.9, false},
      {"-5.9", -5, -5.9, false},
      {"1e2", 100, 100.0, false},
      {"1", 1, 1.0, true},
      {"0", 0, 0.0, false},
      {"true", 0, 0.0, true},
      {"TRUE", 0, 0.0, true},
      {"Yes", 0, 0.0, true},
      {"on", 0, 0.0, true},
      {"false", 0, 0.0, false},
      {"", 0, 0.0, false},
      {"12abc", 0, 0.0, false},
      {" 3", 0, 0.0, false},
      {"nan", 0, 0.0, false},
      {"inf", 0, 0.0, false},
      {"99999999999999999999", 0, 1e20, false},
  };
  for (const Case& c : cases) {
    const ConfigValue v{c.text, ValueSource::Remote};
    EXPECT_EQ(v.AsLong(), c.asLong) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(v.AsDouble(), c.asDouble) << '"' << c.text << '"';
    EXPECT_EQ(v.AsBool(), c.asBool) << '"' << c.text << '"';
    EXPECT_EQ(v.AsString(), c.text);
  }
  // A typed default becomes text in its shortest form: 5.0 loses its fraction and 0.1 shows no
  // binary rounding.
  EXPECT_EQ(platform::firebase::DefaultText(5.0), "5");
  EXPECT_EQ(platform::firebase::DefaultText(0.1), "0.1");
  EXPECT_EQ(platform::firebase::DefaultText(int64_t{50}), "50");
  EXPECT_EQ(platform::firebase::DefaultText(true), "true");
}

TEST(RemoteConfigAnswerTest, OnlyAnObjectOfBoundedStringsIsTaken) {
  std::map<std::string, std::string> values;
  std::string error;
  // The value of ads_config is itself JSON, but it travels as a string: parsing takes off one
  // level of escapes and leaves the inner object as text.
  EXPECT_TRUE(platform::firebase::ParseRemoteConfigAnswer(R"({"a": "1", "ads_config": "{\"x\":1}"})", values, error));
  EXPECT_EQ(values.at("ads_config"), R"({"x":1})");
  // One wrong member refuses the whole answer: a number, a null or a nested object where a string
  // belongs. The last two texts are a single byte over the value and key limits.
  for (const std::string& bad :
       std::vector<std::string>{"", "[]", "\"text\"", R"({"a": 1})", R"({"a": null})", R"({"a": {"b": "c"}})",
                                "{\"a\": \"" + std::string(RemoteConfig::kMaxValueBytes + 1, 'x') + "\"}",
                                "{\"" + std::string(RemoteConfig::kMaxKeyBytes + 1, 'k') + "\": \"v\"}"}) {
    // Only the error is cleared here. The map still holds the two entries of the good answer when
    // the first bad text is parsed, so the check for an empty map proves that a refusal clears it.
    error.clear();
    EXPECT_FALSE(platform::firebase::ParseRemoteConfigAnswer(bad, values, error)) << bad.substr(0, 40);
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(error.empty());
  }
}

class RemoteConfigTest : public testing_support::ServiceTest {
 protected:
  // Starts a server answering `values` to GET /remote-config and points the settings at it.
  void Serve(const std::string& values, std::vector<std::string> extra = {}) {
    LocalServer::WriteFile(dir / "server-config.json", values);
    std::vector<std::string> args = {"--remote-config", (dir / "server-config.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    server.emplace(dir / "server", args);
    // A failed assertion leaves Serve only; the test that called it goes on.
    ASSERT_TRUE(server->ok());
    engine::Settings::Load(dir / "no-settings.json", {{"DRUMLIN_SERVER_URL", server->url()}});
  }
  // Fetches with the expiry and activates, as the game does; the fetch's result.
  FetchResult FetchAndActivate(int64_t expiry) {
    std::optional<FetchResult> fetched;
    RemoteConfig::FetchAsync(expiry, [&](const FetchResult& r) { fetched = r; });
    EXPECT_TRUE(FramesUntil([&] { return fetched.has_value(); }));
    bool activated = false;
    // Activation follows a failed fetch too, which lets the tests show that a failure leaves
    // nothing new to activate.
    RemoteConfig::ActivateAsync([&](bool) { activated = true; });
    EXPECT_TRUE(FramesUntil([&] { return activated; }));
    // If no answer came in time, a default result is returned, so the caller's checks still have
    // something to compare.
    return fetched.value_or(FetchResult{});
  }

  std::optional<LocalServer> server;
};

TEST_F(RemoteConfigTest, FetchedValuesAnswerOnlyOnceActivatedAndFromTheFirstReadOfTheNextLaunch) {
  Serve(R"({"kpi_threshold": "2.5", "latest_version": "2.0.0"})");
  RemoteConfig::SetDefaults({{"kpi_threshold", 5.0}, {"checking_level_amount", int64_t{50}}});
  EXPECT_EQ(RemoteConfig::GetValue("kpi_threshold").source, ValueSource::Default);

  std::optional<FetchResult> fetched;
  RemoteConfig::FetchAsync(0, [&](const FetchResult& r) { fetched = r; });
  ASSERT_TRUE(FramesUntil([&] { return fetched.has_value(); }));
  EXPECT_EQ(fetched->status, FetchResult::Status::Success) << fetched->error;
  EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("kpi_threshold").AsDouble(), 5.0) << "fetched is not yet activated";
  bool changed = false;
  RemoteConfig::ActivateAsync([&](bool c) { changed = c; });
  // The callback has to arrive within this one frame, and with true, since `changed` starts as
  // false.
  Frames(1);
  EXPECT_TRUE(changed);
  EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("kpi_threshold").AsDouble(), 2.5);
  EXPECT_EQ(RemoteConfig::GetValue("checking_level_amount").AsLong(), 50) << "a default the server does not name";
  EXPECT_EQ(RemoteConfig::GetValue("absent").source, ValueSource::Static);

  // With the server stopped, and no fetch, activation or defaults after the relaunch, the value
  // can come only from what the service kept on disk.
  server->Stop();
  Relaunch(kFirstLaunch + kHour);
  EXPECT_EQ(RemoteConfig::GetValue("latest_version").AsString(), "2.0.0") << "kept in the data folder";
  EXPECT_EQ(RemoteConfig::GetValue("latest_version").source, ValueSource::Remote);
}

TEST_F(RemoteConfigTest, FailedFetchesChangeNothingAndTheExpiryDecidesWhetherTheServerIsAsked) {
  Serve(R"({"kpi_threshold": "2.5"})");
  // The steps below need this success twice: it activates the 2.5 that must survive, and it is the
  // fetch whose age is compared with the expiry.
  ASSERT_EQ(FetchAndActivate(0).status, FetchResult::Status::Success);
  server->Stop();

  // A server that is gone: expiry 0 always asks, and fails; a young enough fetch answers from it.
  FetchResult down = FetchAndActivate(0);
  EXPECT_EQ(down.status, FetchResult::Status::Failure);
  EXPECT_FALSE(down.error.empty());
  FetchResult cached = FetchAndActivate(3600);
  EXPECT_EQ(cached.status, FetchResult::Status::Success);
  EXPECT_TRUE(cached.fromCache);
  Frames(1);
  // One second more than the expiry of 3600, so the earlier success no longer answers and the
  // stopped server is asked.
  engine::Clock::AdvanceVirtual(3601);
  EXPECT_EQ(FetchAndActivate(3600).status, FetchResult::Status::Failure) << "older than the expiry: asked, and down";
  EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("kpi_threshold").AsDouble(), 2.5);

  // A server that answers wrongly, and none at all.
  for (const std::string& fault :
       {std::string("GET /remote-config=200:not json"), std::string("GET /remote-config=200:{\"kpi_threshold\": 9}"),
        std::string("GET /remote-config=500")}) {
    // The served file is valid, so a failure can come only from the fault: a body that is not
    // JSON, a number where a string belongs, or a status of 500.
    Serve("{}", {"--fault", fault});
    EXPECT_EQ(FetchAndActivate(0).status, FetchResult::Status::Failure) << fault;
    EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("kpi_threshold").AsDouble(), 2.5) << fault;
    server.reset();
  }
  // Without settings the service has no server URL to ask, which must count as a failed fetch like
  // the others.
  engine::Settings::Clear();
  EXPECT_EQ(FetchAndActivate(0).status, FetchResult::Status::Failure);
  EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("kpi_threshold").AsDouble(), 2.5);
}

TEST_F(RemoteConfigTest, AKeptFileThatCannotBeUsedIsSetAsideAndTheServiceStartsFromDefaults) {
  RemoteConfig::Close();
  const fs::path kept = dir / RemoteConfig::kFileName;
  // Three ways to be unusable: text that is not JSON, a number as a value, and a list where the
  // activated values belong as an object.
  for (const std::string& bad : {std::string("{not json"), std::string(R"({"activated": {"a": 1}})"),
                                 std::string(R"({"activated": [], "fetched": {}})")}) {
    SCOPED_TRACE(bad);
    LocalServer::WriteFile(kept, bad);
    // The file was written while the service was closed, so each round's Open meets the broken
    // text.
    RemoteConfig::Open(dir);
    RemoteConfig::SetDefaults({{"a", std::string("default")}});
    EXPECT_EQ(RemoteConfig::GetValue("a").AsString(), "default");
    EXPECT_FALSE(fs::exists(kept));
    RemoteConfig::Close();
  }
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    aside += entry.path().filename().string().rfind("remote_config.json.corrupt-", 0) == 0;
  // Each round sets one file aside, so three must remain: a later one may not overwrite an earlier
  // one.
  EXPECT_EQ(aside, 3);
}

}  // namespace
