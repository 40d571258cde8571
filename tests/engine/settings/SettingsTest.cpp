/*
 * Exercises settings read from a JSON file and from environment variables: which source wins, how
 * values are converted, and what is logged when something is wrong. Tests write a file in a
 * private temporary folder, load it together with a map that stands in for the environment, then
 * read values and count warnings in a log capture. Loaded settings are shared by the whole process
 * and each load replaces them, so every test loads its own before reading. Where the capture is
 * opened decides which messages count: before the load for file errors, after it for errors on
 * reading.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/settings/Settings.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public testing_support::ProcessTest {
 protected:
  // Each test gets a folder of its own. mkdtemp overwrites the X characters in place, which is why
  // the template is a writable string and not a temporary.
  void SetUp() override {
    ProcessTest::SetUp();
    std::string templ = (fs::temp_directory_path() / "drumlin-settings-XXXXXX").string();
    dir = mkdtemp(templ.data());
    file = dir / "settings.json";
  }
  void TearDown() override {
    ProcessTest::TearDown();
    fs::remove_all(dir);
  }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the permissions change and before any load. By default only the owner may read the
  // file, which keeps the warning about readable secrets out of tests that do not ask for it.
  void Write(const std::string& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, perms);
  }
  int Warnings(const LogCapture& log) const {
    int n = 0;
    // The comparison yields 0 or 1, so the sum is the number of warnings.
    for (const auto& e : log.entries()) n += e.level == LogLevel::Warning;
    return n;
  }
  // The first warning line, or "" when there is none.
  std::string Warning(const LogCapture& log) const {
    for (const auto& e : log.entries())
      if (e.level == LogLevel::Warning) return e.text;
    return "";
  }
  // For captures that span several steps, where an earlier warning would hide the one just caused.
  std::string LastWarning(const LogCapture& log) const {
    std::string last;
    for (const auto& e : log.entries())
      if (e.level == LogLevel::Warning) last = e.text;
    return last;
  }

  fs::path dir;
  // Where Write puts its text. A test may point it elsewhere, as the one for the default file
  // does.
  fs::path file;
};

TEST_F(SettingsTest, EnvironmentWinsOverFileWhichWinsOverDefault) {
  Write(R"({"server_address": "https://file.example", "privacy_policy_url": "https://file.example/privacy"})");
  // A variable becomes a setting when it has the prefix and the rest is upper case; the name is
  // then lower-cased. HOME lacks the prefix and lower_case is not in capitals, so neither shows up
  // as a key.
  Settings::Load(file, {{"DRUMLIN_SERVER_ADDRESS", "https://env.example"},
                        {"DRUMLIN_TERMS_OF_USE_URL", "https://env.example/terms"},
                        {"HOME", "/not/a/setting"},
                        {"DRUMLIN_lower_case", "ignored"}});

  EXPECT_EQ(Settings::Get("server_address", "https://default"), "https://env.example");
  EXPECT_EQ(Settings::Get("privacy_policy_url", "https://default"), "https://file.example/privacy");
  EXPECT_EQ(Settings::Get("terms_of_use_url", "https://default"), "https://env.example/terms");
  EXPECT_EQ(Settings::Get("package_identifier", "com.default.id"), "com.default.id");
  EXPECT_FALSE(Settings::Has("home"));
  EXPECT_FALSE(Settings::Has("lower_case"));

  EXPECT_EQ(Settings::SourceOf("server_address"), "environment DRUMLIN_SERVER_ADDRESS");
  // A value from the file is traced to the file's path plus a JSON pointer to the entry, and a key
  // set nowhere has an empty source.
  EXPECT_EQ(Settings::SourceOf("privacy_policy_url"), file.string() + " at /privacy_policy_url");
  EXPECT_EQ(Settings::SourceOf("package_identifier"), "");

  // A later load replaces everything: nothing of the first survives.
  Settings::Load(dir / "absent.json", {});
  EXPECT_FALSE(Settings::Has("server_address"));
}

TEST_F(SettingsTest, TypedReadsParseOrFallBackWithOneWarningNamingTheSource) {
  // The odd values probe limits: 300 does not fit in 8 bits, and 18446744073709551615 is the
  // largest unsigned 64-bit number, beyond the signed range.
  Write(R"({"retries": 3, "ratio": 2.5, "gap": 3.5, "small": 300, "huge": 18446744073709551615,
            "enabled": true, "word_flag": "yes", "app_id": 12345})");
  Settings::Load(file, {{"DRUMLIN_ENV_INT", " 7 "},
                        {"DRUMLIN_ENV_BAD_INT", "7x"},
                        {"DRUMLIN_ENV_FLAG", "Off"},
                        {"DRUMLIN_ENV_ON", "1"},
                        {"DRUMLIN_ENV_BAD_FLAG", "maybe"},
                        {"DRUMLIN_ENV_RATIO", "0.25"},
                        {"DRUMLIN_ENV_NAN", "nan"},
                        {"DRUMLIN_ENV_EMPTY", ""}});

  struct Case {
    const char* name;
    // Wrapped in a function so that the read happens inside the row's own log capture and can be
    // repeated.
    std::function<bool()> holds;
    const char* warning;  // "" when the read must not warn
  };
  // Each row that expects a warning reads a key no other row uses, because a bad value warns only
  // once after a load. The file must hold a real boolean, so the text yes is refused there, while
  // the environment, which has only text, also takes words such as Off and 1. A whole number may
  // be read as a fraction, but 3.5 is not rounded to fit an integer.
  const Case cases[] = {
      {"file integer", [] { return Settings::Get("retries", 0) == 3; }, ""},
      {"file number as float", [] { return Settings::Get("ratio", 0.0) == 2.5; }, ""},
      {"file integer as float", [] { return Settings::Get("retries", 0.0f) == 3.0f; }, ""},
      {"file fraction as integer", [] { return Settings::Get("gap", 9) == 9; },
       "/gap: expected a whole number from -2147483648 to 2147483647, got \"3.5\"; using the default"},
      {"out of the type's range", [] { return Settings::Get<int8_t>("small", 1) == 1; },
       "/small: expected a whole number from -128 to 127, got \"300\""},
      {"beyond 64-bit signed", [] { return Settings::Get<int64_t>("huge", 5) == 5; }, "/huge: expected a whole number"},
      {"file boolean", [] { return Settings::Get("enabled", false); }, ""},
      {"file text is not a boolean", [] { return Settings::Get("word_flag", false) == false; },
       "/word_flag: expected true or false, got \"yes\""},
      {"file number as text", [] { return Settings::Get("app_id", "") == "12345"; }, ""},
      {"environment integer, spaces trimmed", [] { return Settings::Get("env_int", 0) == 7; }, ""},
      {"environment junk after digits", [] { return Settings::Get("env_bad_int", 1) == 1; },
       "environment DRUMLIN_ENV_BAD_INT: expected a whole number"},
      {"environment off", [] { return Settings::Get("env_flag", true) == false; }, ""},
      {"environment 1", [] { return Settings::Get("env_on", false) == true; }, ""},
      {"environment bad boolean", [] { return Settings::Get("env_bad_flag", true) == true; },
       "environment DRUMLIN_ENV_BAD_FLAG: expected true or false"},
      {"environment number", [] { return Settings::Get("env_ratio", 0.0) == 0.25; }, ""},
      {"environment nan", [] { return Settings::Get("env_nan", 1.0) == 1.0; },
       "environment DRUMLIN_ENV_NAN: expected a number"},
      {"empty variable is an empty text", [] { return Settings::Get("env_empty", "default").empty(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_TRUE(c.holds());
    if (*c.warning) {
      // Stops the test here if the count is off, since the checks below look at that one warning.
      ASSERT_EQ(Warnings(log), 1);
      EXPECT_NE(Warning(log).find(c.warning), std::string::npos) << Warning(log);
      // Searching backwards from position 0 can only match at the very start, so this tests for a
      // prefix.
      EXPECT_EQ(Warning(log).rfind("Settings: ", 0), 0u) << Warning(log);
      // A value read every frame warns once, not every frame.
      c.holds();
      EXPECT_EQ(Warnings(log), 1);
    } else {
      EXPECT_EQ(Warnings(log), 0) << Warning(log);
    }
  }
}

TEST_F(SettingsTest, BadFilesAreWarningsNamingFileAndPointerAndTheGameGoesOn) {
  struct Case {
    const char* name;
    const char* text;
    std::string warning;
    // False when the file as a whole is unusable, true when just one entry is dropped.
    bool keepsGoodEntry;  // the valid "server_address" entry still loads
  };
  const Case cases[] = {
      {"syntax error", "{\"server_address\": \"https://x\",\n  \"retries\": }",
       "settings.json: not valid JSON (parse error at line 2, column", false},
      {"not an object", R"(["server_address"])",
       "settings.json at \"\" (the top level): expected an object of settings, got an array", false},
      {"nested object", R"({"server_address": "https://x", "ads": {"unit": "a"}})",
       "settings.json at /ads: expected a string, number or boolean, got an object; the entry is ignored", true},
      {"null value", R"({"server_address": "https://x", "retries": null})",
       "settings.json at /retries: expected a string, number or boolean, got null", true},
      {"key with capitals", R"({"server_address": "https://x", "Bad-Key": 1})",
       "settings.json at /Bad-Key: a key is lower-case letters, digits and underscores", true},
      {"key with a slash and a line break", "{\"server_address\": \"https://x\", \"a/b\\n\": 1}",
       "settings.json at /a~1b\\x0a: a key is", true},
      {"empty file", "", "settings.json: not valid JSON", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.text);
    LogCapture log;
    // The variable gives retries a value in every row, even where the file is unreadable or sets
    // that key to null, so the last check shows that a bad file does not stop the environment from
    // being applied.
    Settings::Load(file, {{"DRUMLIN_RETRIES", "4"}});
    ASSERT_GE(Warnings(log), 1);
    EXPECT_NE(Warning(log).find(file.string()), std::string::npos) << Warning(log);
    EXPECT_NE(Warning(log).find(c.warning), std::string::npos) << Warning(log);
    // A bad file must never be logged as an error, only as a warning.
    for (const auto& e : log.entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
    EXPECT_EQ(Settings::Has("server_address"), c.keepsGoodEntry);
    EXPECT_EQ(Settings::Get("retries", 0), 4) << "the environment still applies";
  }
}

TEST_F(SettingsTest, MissingFileIsQuietAndAFolderIsAWarning) {
  {
    LogCapture log;
    // Having no file is the normal case for someone who has set nothing, so it gets an ordinary
    // message and not a warning.
    Settings::Load(dir / "none.json", {});
    EXPECT_EQ(Warnings(log), 0);
    EXPECT_TRUE(
        log.Contains("Settings: no settings file at " + (dir / "none.json").string() + ", 0 from the environment"));
  }
  {
    LogCapture log;
    // The folder itself is passed in place of a file.
    Settings::Load(dir, {});
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_NE(Warning(log).find("is a folder"), std::string::npos);
  }
}

// A pipe in the file's place held start-up until something wrote to it; a link to /dev/zero read
// until memory ran out (its size cannot be taken, so the limit was skipped). Only a regular file is
// read, up to 1 MB; each refusal is a warning and the game goes on with the environment.
TEST_F(SettingsTest, OnlyARegularFileIsReadAndAtMostOneMegabyte) {
  // The target for the last row, which shows that links are followed and judged by what they lead
  // to.
  const fs::path good = dir / "good.json";
  std::ofstream(good) << R"({"server_address": "https://x"})";
  struct Case {
    const char* name;
    // Puts something at the fixture's file path, which the loop has cleared just before.
    std::function<void()> make;
    const char* warning;  // "" when the file loads
  };
  // The large file holds 1048576 letters and 9 characters of JSON around them, so it is 9 bytes
  // over the limit. The folder link points at the folder that contains it, which does no harm
  // since the loader does not go into it.
  const Case cases[] = {
      {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "is not a regular file"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "is not a regular file"},
      {"a link to a folder", [&] { fs::create_directory_symlink(dir, file); }, "is a folder"},
      {"a file past 1 MB", [&] { std::ofstream(file) << "{\"a\": \"" << std::string(1 << 20, 'x') << "\"}"; },
       "is more than a settings file can be (1048576 bytes)"},
      {"a link to a regular file", [&] { fs::create_symlink(good, file); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes a link and not what it points to, so good.json outlives the rows. On the first pass
    // there is nothing to remove, which is not an error.
    fs::remove(file);
    c.make();
    LogCapture log;
    Settings::Load(file, {{"DRUMLIN_RETRIES", "4"}});
    if (*c.warning) {
      EXPECT_EQ(Warnings(log), 1);
      EXPECT_NE(Warning(log).find(file.string()), std::string::npos) << Warning(log);
      EXPECT_NE(Warning(log).find(c.warning), std::string::npos) << Warning(log);
      EXPECT_FALSE(Settings::Has("server_address"));
    } else {
      EXPECT_EQ(Warnings(log), 0) << Warning(log);
      EXPECT_EQ(Settings::Get("server_address", ""), "https://x");
    }
    // Checked after refused and accepted files alike: turning down the file must not lose the
    // variables.
    EXPECT_EQ(Settings::Get("retries", 0), 4) << "the environment still applies";
  }
}

// Mistakes that used to pass without a word are warnings when the settings load: a key given twice
// (JSON keeps the last), and a value of the wrong kind for a key the game reads as one kind, even
// before anything reads it. A long value shows in part.
TEST_F(SettingsTest, RepeatedKeysAndWrongKindsOfKnownKeysAreWarnedAtLoad) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string> environment;
    std::string warning;
  };
  // 307200 characters, well below the 1 MB limit for the file, so the file is read and the limits
  // on a single key or value are what is tested.
  const std::string huge(300 * 1024, 'y');
  // The accepted words are listed more fully for the environment than for the file, since only
  // there do 1/0, yes/no and on/off count. The long value is matched by its first letters alone,
  // because the message cuts it short.
  const Case cases[] = {
      {"a key given twice",
       R"({"server_address": "https://a", "server_address": "https://b"})",
       {},
       "settings.json at /server_address: the key is set more than once; the last value is used"},
      {"reachability \"maybe\" in the file",
       R"({"internet_reachable": "maybe"})",
       {},
       "settings.json at /internet_reachable: expected true or false, got \"maybe\"; using the default"},
      {"reachability \"maybe\" in the environment",
       "{}",
       {{"DRUMLIN_INTERNET_REACHABLE", "maybe"}},
       "environment DRUMLIN_INTERNET_REACHABLE: expected true or false (also 1/0, yes/no, on/off), got \"maybe\""},
      {"a 300 KB value", R"({"internet_reachable": ")" + huge + R"("})", {}, "got \"yyyyyyyyyy"},
      {"a 300 KB key", "{\"" + huge + "\": 1}", {}, "a key is at most 64 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.text);
    LogCapture log;
    Settings::Load(file, c.environment);
    // Nothing has been read yet at this point, so the warning must come from the load itself.
    ASSERT_EQ(Warnings(log), 1);
    EXPECT_NE(Warning(log).find(c.warning), std::string::npos) << Log::Excerpt(Warning(log), 300);
    // A value or key of 300 KB must not end up whole in the log. The excerpt does the same for the
    // test's own failure output.
    for (const auto& e : log.entries()) EXPECT_LT(e.text.size(), 1024u) << Log::Excerpt(e.text, 300);
  }
  EXPECT_TRUE(Settings::Get("internet_reachable", true)) << "the default, after one warning only";
}

TEST_F(SettingsTest, SecretsNeverReachTheLog) {
  const std::string secrets[] = {"FILE-SDK-KEY-1234", "ENV-SECRET-5678", "TOKEN-IN-BROKEN-FILE-90"};
  // Stays open through several loads and reads, so that the sweep near the end covers every
  // message they caused.
  LogCapture log;

  // Readable by others: warned about, values never shown.
  Write(R"({"applovin_sdk_key": "FILE-SDK-KEY-1234", "server_address": "https://s.example"})",
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // This secret comes from the environment, so both sources are covered.
  Settings::Load(file, {{"DRUMLIN_SERVER_SECRET", "ENV-SECRET-5678"}});
  EXPECT_TRUE(log.ContainsPrefix("Settings: " + file.string() + " holds secrets and other users can read it"));
  EXPECT_EQ(Settings::Get("applovin_sdk_key", ""), "FILE-SDK-KEY-1234");
  // Read as the wrong type: the warning says what it got, not the value.
  EXPECT_EQ(Settings::Get("server_secret", 0), 0);
  // The warning about file permissions came first, so the one caused by this read is the last.
  EXPECT_NE(LastWarning(log).find("environment DRUMLIN_SERVER_SECRET: expected a whole number"), std::string::npos);
  EXPECT_NE(LastWarning(log).find("got a string"), std::string::npos);

  EXPECT_EQ(Settings::Redacted("applovin_sdk_key"), "[redacted]");
  EXPECT_EQ(Settings::Redacted("server_secret"), "[redacted]");
  EXPECT_EQ(Settings::Redacted("server_address"), "https://s.example");
  // A missing secret is told apart from a hidden one, so a reader of the log can see whether it
  // was set at all.
  EXPECT_EQ(Settings::Redacted("absent_token"), "[not set]");

  // A syntax error inside a secret: the message gives the place, not the text read.
  Write("{\"auth_token\": \"TOKEN-IN-BROKEN-FILE-90\n}");
  Settings::Load(file, {});
  EXPECT_TRUE(log.ContainsPrefix("Settings: " + file.string() +
                                 ": not valid JSON (parse error at line 2, column 0: syntax error while parsing value "
                                 "- invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n)"));

  // Compares every message with every secret. It has to run before the capture is cleared below.
  for (const auto& e : log.entries())
    for (const std::string& s : secrets) EXPECT_EQ(e.text.find(s), std::string::npos) << e.text;

  // Private file: no permission warning.
  log.Clear();
  Write(R"({"applovin_sdk_key": "FILE-SDK-KEY-1234"})");
  Settings::Load(file, {});
  EXPECT_EQ(Warnings(log), 0) << Warning(log);
}

TEST_F(SettingsTest, SecretNamesAndEnvironmentNames) {
  // Names with key, secret, token or password in them are treated as secret, in capitals too, as
  // the last one shows.
  for (const char* key :
       {"applovin_sdk_key", "appsflyer_dev_key", "client_secret", "push_token", "db_password", "KEYSTORE"})
    EXPECT_TRUE(Settings::IsSecret(key)) << key;
  for (const char* key : {"server_address", "privacy_policy_url", "package_identifier", "ad_unit_banner"})
    EXPECT_FALSE(Settings::IsSecret(key)) << key;
  // The reverse of the mapping used when loading: the prefix plus the key in capitals.
  EXPECT_EQ(Settings::EnvironmentName("ad_unit_banner"), "DRUMLIN_AD_UNIT_BANNER");
}

TEST_F(SettingsTest, PackageIdentifierMustHaveTheStoreShape) {
  // An identifier needs at least two parts joined by single dots, each starting with a letter and
  // going on with letters, digits or underscores. Thus com.1game fails on its digit, com..game on
  // an empty part and the single word on having no dot.
  const std::pair<const char*, bool> cases[] = {
      {"com.example.game", true},
      {"com.drumlin.balloonshooter", true},
      {"a.b", true},
      {"org.x_1.Y2", true},
      {"single", false},
      {"com..game", false},
      {".com.game", false},
      {"com.game.", false},
      {"com.1game", false},
      {"com.ga me", false},
      {"com.game/x", false},
      {"", false},
  };
  for (const auto& [id, valid] : cases) {
    SCOPED_TRACE(id);
    Settings::Load(dir / "none.json", {{"DRUMLIN_PACKAGE_IDENTIFIER", id}});
    // Opened after the load, so the one warning for a bad identifier is known to come from asking
    // for it.
    LogCapture log;
    EXPECT_EQ(Settings::PackageIdentifier("com.fallback.id"), valid ? std::string(id) : "com.fallback.id");
    EXPECT_EQ(Warnings(log), valid ? 0 : 1);
  }
  // Read as text, 42 starts with a digit and has no dot, so the fallback is returned.
  Write(R"({"package_identifier": 42})");
  Settings::Load(file, {});
  EXPECT_EQ(Settings::PackageIdentifier("com.fallback.id"), "com.fallback.id");
}

// The sample in docs/ is what people copy: it must load clean, readable by all as checked in.
TEST_F(SettingsTest, TheSampleFileLoadsWithoutWarnings) {
  LogCapture log;
  // The source folder is fixed when the test is built, so the sample is found whatever the working
  // directory is.
  Settings::Load(fs::path(DRUMLIN_SOURCE_DIR) / "docs" / "settings.sample.json", {});
  EXPECT_EQ(Warnings(log), 0) << Warning(log);
  // The fallback differs from the expected identifier, and the default for internet_reachable
  // below is false, so a key missing from the sample would show up as a failure.
  EXPECT_EQ(Settings::PackageIdentifier("com.fallback.id"), "com.drumlin.balloonshooter");
  EXPECT_TRUE(Settings::Has("privacy_policy_url"));
  EXPECT_TRUE(Settings::Has("terms_of_use_url"));
  EXPECT_TRUE(Settings::Get("internet_reachable", false));
}

// The process-level entry point: the default file under XDG_CONFIG_HOME and the real environment.
TEST_F(SettingsTest, LoadReadsTheDefaultFileAndTheProcessEnvironment) {
  // The values are copied because changing the environment may invalidate what getenv returned.
  // Afterwards the pointers serve only to tell a variable that was set from one that was not.
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";

  fs::create_directories(dir / "drumlin");
  // Moves the fixture's file to the place where the default path is expected, so that Write fills
  // the file Load() will find.
  file = dir / "drumlin" / "settings.json";
  Write(R"({"server_address": "https://from-file", "terms_of_use_url": "https://terms"})");
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  setenv("DRUMLIN_SERVER_ADDRESS", "https://from-env", 1);
  EXPECT_EQ(Settings::DefaultFile(), file);
  // Without arguments, the file comes from DefaultFile() and the variables from the real process,
  // so the same order of precedence is checked from end to end.
  Settings::Load();
  EXPECT_EQ(Settings::Get("server_address", ""), "https://from-env");
  EXPECT_EQ(Settings::Get("terms_of_use_url", ""), "https://terms");

  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  // A made-up home folder that is only used to build a path; nothing is read from it.
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(Settings::DefaultFile(), fs::path("/home/someone/.config/drumlin/settings.json"));
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  // With neither variable there is nowhere to look, and the result is an empty path, not a
  // relative one.
  EXPECT_EQ(Settings::DefaultFile(), fs::path());

  // Puts the environment back for later tests in this process. Both folder variables have just
  // been removed, so one that was not set at the start needs nothing more.
  unsetenv("DRUMLIN_SERVER_ADDRESS");
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
