// drumlin-report run as a designer runs it: on a data folder whose analytics store this test writes
// through SQLite in the store's own layout, and on a short autoplay sweep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// Runs the report program as a child process and judges it by its exit status, its two output
// streams and the page it writes. The fixture gives each test a new temporary folder, where Store
// can build an analytics database out of single events. Report then starts the program and
// collects the outcome, and PageData takes the embedded JSON back out of the page for comparison.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// status stays -1 when the program could not be started or was ended by a signal, so neither can
// pass for the 0 or 2 the tests expect.
struct Result {
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a missing page shows up later as a
// missing marker.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so it needs this mutable string and not a
    // literal.
    std::string templ = (fs::temp_directory_path() / "drumlin-report-test-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(templ.data()));
    dir = templ;
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    // Given an error_code, remove_all reports a failure there and does not throw out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Result Report(std::vector<std::string> args) {
    // The program's own path goes in first as argv[0], before the pointers below are taken: a
    // later insert could move the strings and leave those pointers dangling.
    args.insert(args.begin(), DRUMLIN_REPORT);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = dir / "stdout", err = dir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go to files, not pipes, so the child cannot block on a full pipe while the
    // parent only waits. O_TRUNC matters because one test calls this several times and must not
    // read an earlier run's text.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Result r;
    const int spawned = posix_spawn(&pid, DRUMLIN_REPORT, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    // A signal can interrupt the wait with EINTR while the child still runs; waiting again makes
    // sure the files are read only after it has ended.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
  }
  // The figures the page draws: the object it embeds for its charts.
  static json PageData(const std::string& page) {
    // The marker is 13 characters long, so the object begins at at + 13 and runs to the first
    // semicolon that ends a line. A JSON string cannot hold a raw newline, so that pair cannot
    // fall inside one. A missing marker gives null and malformed JSON a discarded value;
    // is_object() is false for both.
    const size_t at = page.find("const DATA = ");
    if (at == std::string::npos) return json();
    const size_t begin = at + 13, end = page.find(";\n", begin);
    return json::parse(page.substr(begin, end - begin), nullptr, false);
  }
  fs::path dir;
};

// An analytics store in the layout the game writes: events, their typed parameters, user properties.
class Store {
 public:
  explicit Store(const fs::path& file) {
    sqlite3_open(file.c_str(), &_db);
    sqlite3_exec(
        _db,
        "CREATE TABLE events(id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, service TEXT NOT NULL, name TEXT "
        "NOT NULL);"
        "CREATE TABLE event_params(event_id INTEGER NOT NULL REFERENCES events(id), position INTEGER NOT NULL, "
        "name TEXT NOT NULL, type TEXT NOT NULL, value);"
        "CREATE TABLE user_properties(id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, service TEXT NOT NULL, "
        "name TEXT NOT NULL, value TEXT);",
        nullptr, nullptr, nullptr);
  }
  ~Store() { sqlite3_close(_db); }
  // value is the text of the SQL literal; type decides in Event whether it gets quotes.
  struct Param {
    const char* name;
    const char* type;
    std::string value;
  };
  void Event(const char* time, const char* name, const std::vector<Param>& params, const char* service = "firebase") {
    Exec(std::string("INSERT INTO events(time_utc, service, name) VALUES ('") + time + "', '" + service + "', '" +
         name + "')");
    // Read before the parameters go in: each of their inserts changes the connection's last row
    // id, and they all must point at this event.
    const long long id = sqlite3_last_insert_rowid(_db);
    int position = 0;
    for (const Param& p : params) {
      // A string such as Win is stored as 'Win', while an int 1 or a double 0.25 goes in bare, as
      // a number. The value column has no declared type, so SQLite keeps that difference.
      const std::string value = std::string(p.type) == "string" ? "'" + p.value + "'" : p.value;
      Exec("INSERT INTO event_params VALUES (" + std::to_string(id) + ", " + std::to_string(position++) + ", '" +
           p.name + "', '" + p.type + "', " + value + ")");
    }
  }

 private:
  // The ASSERT macros need a function returning void, and a failed one leaves only Exec, so Event
  // carries on with its next statement.
  void Exec(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  sqlite3* _db = nullptr;
};

// Level 1 won in 10 s; level 2 lost once with an interstitial shown and a rewarded video's revenue,
// then won in 20 s; AppsFlyer's copy of an event is not counted twice.
TEST_F(ReportTest, AStoreGivesTheFunnelTimesAdsAndRevenuePerLevel) {
  {
    // The inner block closes the database before the report program opens it.
    Store s(dir / "data" / "analytics.sqlite3");
    s.Event("2026-01-01T00:00:00.000Z", "stage_start", {{"level", "int", "1"}});
    s.Event("2026-01-01T00:00:10.000Z", "stage_end",
            {{"type_pass", "string", "Win"}, {"level", "int", "1"}, {"time_progress", "string", ""}});
    s.Event("2026-01-01T00:00:10.000Z", "af_level_achieved", {{"af_level", "string", "1"}}, "appsflyer");
    s.Event("2026-01-01T00:00:12.000Z", "stage_start", {{"level", "int", "2"}});
    // This event names no level. It falls between level 2's start at :12 and its end at :21, and
    // is expected in that level's count.
    s.Event("2026-01-01T00:00:20.000Z", "ads_info", {{"ad_request_type", "string", "inter_show"}});
    s.Event("2026-01-01T00:00:21.000Z", "stage_end",
            {{"type_pass", "string", "Lose"}, {"level", "int", "2"}, {"time_progress", "string", ""}});
    s.Event("2026-01-01T00:00:22.000Z", "stage_start", {{"level", "int", "2"}});
    s.Event("2026-01-01T00:00:30.000Z", "ads_info", {{"ad_request_type", "string", "videorewarded_show"}});
    // The revenue event does name its level, through stageReached.
    s.Event("2026-01-01T00:00:31.000Z", "ads_impression",
            {{"ad_type", "string", "videorewarded"}, {"ad_revenue", "double", "0.25"}, {"stageReached", "int", "2"}});
    s.Event("2026-01-01T00:00:42.000Z", "stage_end",
            {{"type_pass", "string", "Win"}, {"level", "int", "2"}, {"time_progress", "string", ""}});
  }
  const fs::path page = dir / "page.html";
  const Result r = Report({"--data-dir", (dir / "data").string(), "--out", page.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string html = ReadText(page);
  EXPECT_EQ(html.find("<script src"), std::string::npos) << "the page must carry its charting library itself";
  EXPECT_NE(html.find("Chart"), std::string::npos);
  const json data = PageData(html);
  ASSERT_TRUE(data.is_object()) << html.substr(0, 200);
  EXPECT_EQ(data["levels"], json({1, 2}));
  const json& a = data["analytics"];
  EXPECT_EQ(a["starts"], json({1, 2}));
  EXPECT_EQ(a["wins"], json({1, 1}));
  EXPECT_EQ(a["losses"], json({0, 1}));
  // Level 2's lost try took 9 s (:12 to :21) and its won one 20 s (:22 to :42). The expected 20.0
  // leaves the lost try out; an average of both would be 14.5.
  EXPECT_EQ(a["seconds"], json({10.0, 20.0}));
  EXPECT_EQ(a["interstitials"], json({0, 1}));
  EXPECT_EQ(a["rewarded"], json({0, 1}));
  EXPECT_EQ(a["revenue"], json({0.0, 0.25}));
  EXPECT_NE(r.out.find("hardest 1: level 2, 1 losses"), std::string::npos) << r.out;
}

TEST_F(ReportTest, AFileThatIsNotAnAnalyticsStoreIsRefusedWithStatusTwo) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Empty bytes select the second case: a valid SQLite file with only an unrelated table, so the
  // refusal has to come from its layout.
  for (const Case& c : {Case{"text", "not a database\n"}, Case{"another database", ""}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "data" / "analytics.sqlite3";
    // The first round's text file has to go, or SQLite would open it instead of creating a new
    // database.
    fs::remove(file);
    if (c.bytes.empty()) {
      sqlite3* db = nullptr;
      sqlite3_open(file.c_str(), &db);
      sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    } else {
      std::ofstream(file) << c.bytes;
    }
    const Result r = Report({"--data-dir", (dir / "data").string(), "--out", (dir / "page.html").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("analytics.sqlite3"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "page.html"));
  }
  // These are refused for their arguments: a range that runs backwards, an unknown skill, and
  // nothing to report on.
  EXPECT_EQ(Report({"--autoplay-sweep", "5-2"}).status, 2);
  EXPECT_EQ(Report({"--autoplay-sweep", "1-3", "--skills", "pro"}).status, 2);
  EXPECT_EQ(Report({}).status, 2);
}

// Two levels at one skill: every level is played and counted, in its own scratch folder.
TEST_F(ReportTest, ASweepPlaysEveryLevelAtEverySkillAsked) {
  const fs::path page = dir / "sweep.html";
  const Result r = Report(
      {"--autoplay-sweep", "1-2", "--skills", "expert", "--jobs", "2", "--game", DRUMLIN_GAME, "--out", page.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const json data = PageData(ReadText(page));
  ASSERT_TRUE(data.is_object());
  const json& expert = data["skills"]["expert"];
  EXPECT_EQ(expert["wins"], json({1, 1}));
  // Times and shots depend on how the bot plays, so each level's figure is only held to a lower
  // bound.
  for (const json& seconds : expert["seconds"]) EXPECT_GT(seconds.get<double>(), 0.5);
  for (const json& shots : expert["shots"]) EXPECT_GT(shots.get<double>(), 0);
  EXPECT_FALSE(data["skills"].contains("novice"));
}

}  // namespace
