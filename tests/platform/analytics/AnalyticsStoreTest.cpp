/*
 * Checks the analytics store against the real file it writes, read through a second SQLite
 * connection. The fixture opens the store in a temporary folder under a virtual clock; a test then
 * logs through the store's static calls and builds an AnalyticsRows to see what reached the disk.
 * The tests that need another folder, another process or a prepared file close the fixture's store
 * first. Between them they cover types and order, relaunches, a killed process, an unwritable
 * folder, foreign files and size limits.
 */
#include "platform/analytics/AnalyticsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ServiceFixture.h"
#include "platform/analytics/AnalyticsRows.h"

namespace {

namespace fs = std::filesystem;
using platform::AnalyticsService;
using platform::AnalyticsStore;
using testing_support::AnalyticsRows;

class AnalyticsStoreTest : public testing_support::ServiceTest {
 protected:
  fs::path file() const { return dir / AnalyticsStore::kFileName; }
};

// Joins the CREATE statements of the file, sorted by name so that the result does not depend on
// the order of creation. An extra table or index would show up in the text as well.
std::string Schema(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema ORDER BY name", -1, &st, nullptr);
  std::string all;
  while (st && sqlite3_step(st) == SQLITE_ROW) all += testing_support::Column(st, 0) + ";\n";
  sqlite3_finalize(st);
  sqlite3_close(db);
  return all;
}

TEST_F(AnalyticsStoreTest, RowsLandWithTheirTypesInOrderAndAreThereBeforeTheStoreCloses) {
  AnalyticsStore::LogEvent(AnalyticsService::Firebase, "ads_impression",
                           {{"ad_id", std::string("unit-1")}, {"ad_revenue", 0.25}, {"stageReached", int64_t{7}}});
  AnalyticsStore::LogEvent(AnalyticsService::AppsFlyer, "af_login", {{"session_id", std::string("3")}});
  AnalyticsStore::SetUserProperty(AnalyticsService::Firebase, "session_id", "ss3:dfi1:d1");
  // A property without a value is still stored as a row, with SQL null as its value; the last
  // check of this test reads it back as "NULL".
  AnalyticsStore::SetUserProperty(AnalyticsService::Firebase, "cleared", std::nullopt);
  EXPECT_TRUE(AnalyticsStore::isSaving());

  // Another reader sees the rows while the game still has the file open: every call is committed.
  const AnalyticsRows rows(file());
  ASSERT_EQ(rows.events.size(), 2u);
  const auto& e = rows.events[0];
  EXPECT_EQ(e.service, "firebase");
  EXPECT_EQ(e.name, "ads_impression");
  EXPECT_EQ(e.time, "2026-03-01T00:00:00.000Z") << "ISO-8601 UTC by the engine's (virtual) wall clock";
  ASSERT_EQ(e.params.size(), 3u);
  // Each row holds the name, the store's own type word, SQLite's storage class and the value as
  // text. The value 0.25 is exact in binary, so its text form is exact too.
  const std::vector<std::array<std::string, 4>> expected = {{"ad_id", "string", "text", "unit-1"},
                                                            {"ad_revenue", "double", "real", "0.25"},
                                                            {"stageReached", "int", "integer", "7"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(e.params[i].name, expected[i][0]);
    EXPECT_EQ(e.params[i].type, expected[i][1]);
    EXPECT_EQ(e.params[i].sqliteType, expected[i][2]) << e.params[i].name;
    EXPECT_EQ(e.params[i].value, expected[i][3]);
  }
  EXPECT_EQ(rows.events[1].service, "appsflyer");
  EXPECT_EQ(rows.events[1].Value("session_id"), "3");
  ASSERT_EQ(rows.properties.size(), 2u);
  EXPECT_EQ(rows.properties[0].name, "session_id");
  EXPECT_EQ(rows.properties[0].value, "ss3:dfi1:d1");
  EXPECT_EQ(rows.properties[1].value, "NULL");
}

TEST_F(AnalyticsStoreTest, TheFileHasExactlyTheDocumentedTablesAndKeepsRowsAcrossLaunches) {
  AnalyticsStore::LogEvent(AnalyticsService::Firebase, "stage_start", {{"level", int64_t{1}}});
  Relaunch(kFirstLaunch + kHour);
  AnalyticsStore::LogEvent(AnalyticsService::Firebase, "stage_start", {{"level", int64_t{2}}});
  // The statements are compared as text, so even a change of spacing or column order in the schema
  // fails here. The underscore sorts before the letter s, which puts event_params ahead of events.
  EXPECT_EQ(Schema(file()),
            "CREATE TABLE event_params(event_id INTEGER NOT NULL REFERENCES events(id), position INTEGER NOT NULL, "
            "name TEXT NOT NULL, type TEXT NOT NULL, value);\n"
            "CREATE TABLE events(id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, service TEXT NOT NULL, name TEXT NOT "
            "NULL);\n"
            "CREATE TABLE user_properties(id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, service TEXT NOT NULL, "
            "name TEXT NOT NULL, value TEXT);\n");
  const AnalyticsRows rows(file());
  ASSERT_EQ(rows.events.size(), 2u);
  EXPECT_EQ(rows.events[0].Value("level"), "1");
  EXPECT_EQ(rows.events[1].Value("level"), "2");
  EXPECT_EQ(rows.events[1].time, "2026-03-01T01:00:00.000Z");
  // Neither the group nor others may have any permission on the file.
  EXPECT_EQ(fs::status(file()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(AnalyticsStoreTest, EveryCallThatReturnedSurvivesAKillOfTheProcess) {
  // The parent lets go of its connection before the fork, because an open SQLite connection must
  // not be carried into a child process.
  AnalyticsStore::Close();
  const pid_t child = fork();
  if (child == 0) {
    AnalyticsStore::Open(dir);
    for (int i = 0; i < 500; ++i)
      AnalyticsStore::LogEvent(AnalyticsService::Firebase, "stage_start", {{"level", int64_t{i}}});
    // SIGKILL cannot be caught, so no destructor, exit handler or Close runs in the child. Only
    // what each LogEvent had already handed over can be in the file. It also keeps the child from
    // going on into the parent's half of the test.
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Makes sure that the child died by a signal; an ordinary exit might have flushed rows on the
  // way out and would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  const AnalyticsRows rows(file());
  ASSERT_EQ(rows.events.size(), 500u);
  EXPECT_EQ(rows.events.back().Value("level"), "499");
}

// Makes a folder unwritable, or back: by its permissions, or for root (whom permissions do not stop)
// by the immutable attribute; false when neither can be done here.
bool SetWritable(const fs::path& folder, bool writable) {
  if (geteuid() != 0) {
    std::error_code ec;
    // Read and execute without write let the folder be entered and listed, but no file can be
    // created in it. The permissions are replaced as a whole, not added to the old ones.
    fs::permissions(folder, writable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace, ec);
    return !ec;
  }
  // The exit status is the answer: chattr fails where the file system lacks the attribute or the
  // process may not set it, and the caller then skips its test.
  const std::string command = std::string("chattr ") + (writable ? "-i " : "+i ") + folder.string() + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

TEST_F(AnalyticsStoreTest, RowsThatCannotBeWrittenWaitInMemoryAndAreSavedOnceTheyCan) {
  AnalyticsStore::Close();
  const fs::path data = dir / "data";
  fs::create_directories(data);
  if (!SetWritable(data, false)) GTEST_SKIP() << "cannot make a folder unwritable here";
  // Undoes the lock on every way out, including a failed ASSERT, which returns from the test
  // early. Without it TearDown could not delete the folder's contents.
  struct Restore {
    fs::path folder;
    ~Restore() { SetWritable(folder, true); }
  } restore{data};
  // Opening fails, yet the store goes on taking calls: the three events that follow are held in
  // memory.
  EXPECT_FALSE(AnalyticsStore::Open(data));
  for (int level = 1; level <= 3; ++level)
    AnalyticsStore::LogEvent(AnalyticsService::Firebase, "stage_start", {{"level", int64_t{level}}});
  EXPECT_EQ(AnalyticsStore::waitingCount(), 3u);
  EXPECT_FALSE(AnalyticsStore::isSaving());
  ASSERT_TRUE(SetWritable(data, true));
  // Nothing reopens the store explicitly. This next call is what brings out the waiting rows, and
  // its own row is saved along with them.
  AnalyticsStore::SetUserProperty(AnalyticsService::Firebase, "session_id", "ss0:dfi0:d0");
  EXPECT_TRUE(AnalyticsStore::isSaving());
  const AnalyticsRows rows(data / AnalyticsStore::kFileName);
  ASSERT_EQ(rows.events.size(), 3u) << "every waiting row, in order";
  EXPECT_EQ(rows.events[2].Value("level"), "3");
  EXPECT_EQ(rows.Property("session_id"), "ss0:dfi0:d0");
}

TEST_F(AnalyticsStoreTest, AFileThatIsNotThisStoreIsSetAsideAndAFreshOneStarted) {
  struct Case {
    const char* what;
    std::string sql;  // run on a fresh SQLite file; empty: the file is plain text instead
  };
  // The last case has the id and version numbers but tables with other columns, so matching
  // numbers alone must not get a file accepted.
  const Case cases[] = {
      {"plain text", ""},
      {"another program's database", "CREATE TABLE t(x); PRAGMA application_id=7;"},
      {"our id, another layout",
       "CREATE TABLE events(id INTEGER PRIMARY KEY, what TEXT); "
       "CREATE TABLE event_params(a); CREATE TABLE user_properties(b); "
       "PRAGMA application_id=1146244417; PRAGMA user_version=1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnalyticsStore::Close();
    // Clears what the fixture or the previous case left, set-aside copies included, since the
    // count below expects exactly one. Comparing rfind at position 0 with 0 tests for a prefix.
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().rfind("analytics", 0) == 0) fs::remove(entry.path());
    if (c.sql.empty()) {
      std::ofstream(file()) << "not a database, but it is someone's file";
    } else {
      sqlite3* db = nullptr;
      sqlite3_open(file().c_str(), &db);
      sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    // Taken before the store touches the file, to show afterwards that the copy set aside kept its
    // size.
    const auto before = fs::file_size(file());
    EXPECT_TRUE(AnalyticsStore::Open(dir));
    AnalyticsStore::LogEvent(AnalyticsService::Firebase, "tutorial_begin", {});
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // The -wal and -shm companions that SQLite keeps beside a database may be moved along with
      // it and are not counted as files of their own.
      if (name.rfind("analytics.sqlite3.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        ++aside;
        EXPECT_EQ(fs::file_size(entry.path()), before) << "set aside as it was";
      }
    }
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(AnalyticsRows(file()).Names(), std::vector<std::string>{"tutorial_begin"});
  }
}

TEST_F(AnalyticsStoreTest, OutsideTextIsBoundedAndListenersHearWhatTheStoreTook) {
  std::vector<platform::AnalyticsRecord> heard;
  AnalyticsStore::AddListener([&](const platform::AnalyticsRecord& r) { heard.push_back(r); });
  std::vector<platform::AnalyticsParameter> many;
  // The parameters are named k0 to k149, and each text is 5000 bytes long. The number of
  // parameters, their texts and the 300-byte event name all exceed the store's limits.
  for (int i = 0; i < 150; ++i) many.push_back({"k" + std::to_string(i), std::string(5000, 'v')});
  AnalyticsStore::LogEvent(AnalyticsService::Firebase, std::string(300, 'n'), many);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].name.size(), AnalyticsStore::kMaxNameBytes);
  ASSERT_EQ(heard[0].parameters.size(), AnalyticsStore::kMaxParameters);
  EXPECT_EQ(std::get<std::string>(heard[0].parameters[0].value).size(), AnalyticsStore::kMaxTextBytes);
  const AnalyticsRows rows(file());
  ASSERT_EQ(rows.events.size(), 1u);
  EXPECT_EQ(rows.events[0].params.size(), AnalyticsStore::kMaxParameters);
  // The first parameters are kept and the surplus is dropped from the end: k99 is the hundredth of
  // the 150.
  EXPECT_EQ(rows.events[0].params.back().name, "k99");
}

}  // namespace
