// drumlin-report: a balance and analytics page for designers. Reads a data folder's analytics store
// (analytics.sqlite3) and, with --autoplay-sweep, plays a range of levels with the bot at each skill
// on scratch folders (several games at once), then writes one self-contained HTML page of charts:
// the level funnel, time and shots per level, losses, interstitials and rewarded videos, revenue, and
// losses and time per level for each skill, with the hardest levels named.
#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

// Everything is gathered into maps from level number to LevelFigures, which main turns into JSON
// arrays and text and splices into the page template. ReadAnalytics fills such a map from a store.
// Sweep starts one game process per skill and level and hands each finished one to ReadJob, which
// adds the bot's attempts to that skill's SkillFigures and the run's own store to the shared
// analytics map. All of this runs on one thread, with the parallel work done in child processes,
// so the maps need no locks. Problems are thrown as Failure and end in main, which prints the
// message and returns a non-zero status.
extern char** environ;

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// The exit status for every Failure that main catches, so a failed game run or an unwritable page
// ends with it just as a bad option does.
constexpr int kExitBadInput = 2;
// The upper bound for sweep ranges and for level numbers read from a store. main also uses it as
// the starting value when it looks for the lowest level.
constexpr int kMaxLevel = 9999;
// Chart.js as Debian packages it (libjs-chart.js); inlined so the page needs nothing else.
constexpr const char* kChartJs = "/usr/share/javascript/chart.js/chart.min.js";
// Both the default for --skills and the full list of values it accepts. The names go to the game
// unchanged, and the page's script looks up line colours by them, so a new skill needs a colour
// there too.
constexpr const char* kSkills[] = {"novice", "average", "expert"};

// Thrown for anything that stops the report. main prints the message after "drumlin-report: ", so
// it should read as the rest of that line and name the file or option concerned.
struct Failure {
  std::string message;
};

// What one level saw, added up over every run read.
struct LevelFigures {
  // From a store, starts counts stage_start events, so an attempt that was left unfinished still
  // counts. From a sweep it counts finished attempts, so there it equals wins plus losses.
  int starts = 0, wins = 0, losses = 0;
  double winSeconds = 0;  // of the won attempts
  // Only ReadJob fills this. Figures read from a store leave it at 0, which LevelsJson turns into
  // a missing shots value rather than an average of zero.
  int64_t winShots = 0;
  // The divisor for the averages of both winSeconds and winShots. It can be smaller than wins,
  // since a win in a store without usable start and end times is left out.
  int timedWins = 0;  // wins with a known time
  int interstitials = 0, rewarded = 0;
  double revenue = 0;

  // ReadJob merges a run's store figures through this, so a field added to the struct has to be
  // added here as well or it is lost for sweeps.
  LevelFigures& operator+=(const LevelFigures& o) {
    starts += o.starts, wins += o.wins, losses += o.losses;
    winSeconds += o.winSeconds, winShots += o.winShots, timedWins += o.timedWins;
    interstitials += o.interstitials, rewarded += o.rewarded, revenue += o.revenue;
    return *this;
  }
};

struct SkillFigures {
  std::map<int, LevelFigures> levels;
  // Filled as runs finish, so with several games at once the order need not be by level. The
  // summary table prints them in this order.
  std::vector<int> walls;  // levels the bot gave up on
};

// --- The analytics store ------------------------------------------------------------------------

std::optional<double> Seconds(const char* isoUtc) {
  // A NULL time column arrives here as a null pointer. The caller then keeps the event but cannot
  // time it.
  if (!isoUtc) return std::nullopt;
  int y, mo, d, h, mi;
  double s;
  if (std::sscanf(isoUtc, "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s) != 6) return std::nullopt;
  // Days from a civil date (Howard Hinnant's algorithm): differences are all the report needs.
  y -= mo <= 2;
  // An era is a 400-year cycle of 146097 days. Years start in March here, so that the leap day
  // falls at the end. For 1970-01-01 the year becomes 1969, giving era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 = 0 days.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const double days = era * 146097.0 + doe - 719468.0;
  return days * 86400.0 + h * 3600.0 + mi * 60.0 + s;
}

// Adds a data folder's analytics store to `levels`. False when the folder has no store; a file that is
// not an analytics store (or cannot be read) is a Failure naming it.
bool ReadAnalytics(const fs::path& file, std::map<int, LevelFigures>& levels) {
  // The error_code overloads keep filesystem errors from throwing, so a path that cannot be
  // examined counts as absent here.
  std::error_code ec;
  if (!fs::exists(file, ec)) return false;
  if (!fs::is_regular_file(file, ec)) throw Failure{fmt::format("{}: not a regular file", file.string())};
  sqlite3* db = nullptr;
  // Holds a reference to the pointer because the handle is only set by the open call below. SQLite
  // usually hands back a handle even when opening fails, and it must still be closed; closing a
  // null one does nothing.
  struct Closer {
    sqlite3*& db;
    ~Closer() { sqlite3_close(db); }
  } closer{db};
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw Failure{fmt::format("{}: cannot be opened ({})", file.string(), db ? sqlite3_errmsg(db) : "out of memory")};
  // One row per event, its parameters beside it, in the order the events were written.
  const char* query =
      "SELECT e.id, e.time_utc, e.name, p.name, p.value FROM events e "
      "LEFT JOIN event_params p ON p.event_id = e.id WHERE e.service = 'firebase' AND e.name IN "
      "('stage_start', 'stage_end', 'ads_info', 'ads_impression') ORDER BY e.id, p.position";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) != SQLITE_OK)
    throw Failure{fmt::format("{}: not an analytics store ({})", file.string(), sqlite3_errmsg(db))};
  // One event put together from its joined rows. Parameters are split by how SQLite stored the
  // value, so looking up a number never finds a text of the same name.
  struct Event {
    int64_t id = -1;
    std::string name;
    std::optional<double> time;
    std::map<std::string, std::string> text;
    std::map<std::string, double> number;
  };
  // Carried from event to event, which is why the query's order by id matters. It stays set after
  // stage_end, so ads shown between two levels count for the level just played. A start with an
  // unusable level sets it to 0, and ads that name no level themselves are then dropped.
  int running = 0;  // the level in play: ads count against it
  std::optional<double> startedAt;
  // Called once an event has all its parameters. The id of -1 marks the empty event held before
  // the first row, which must not be counted.
  auto apply = [&](const Event& e) {
    if (e.id < 0) return;
    // Takes the event's own level, or the running one when it has none. The range is tested on the
    // double before the cast, because casting an out-of-range double to int is undefined; values
    // such as 0 or 10000 become 0, meaning no level.
    auto level = [&]() -> int {
      auto it = e.number.find("level");
      const double v = it != e.number.end() ? it->second : running;
      return v >= 1 && v <= kMaxLevel ? static_cast<int>(v) : 0;
    };
    if (e.name == "stage_start") {
      running = level();
      if (running > 0) ++levels[running].starts;
      // Overwritten at every start, also with an empty time, so that a win is never measured from
      // an earlier attempt's start.
      startedAt = e.time;
    } else if (e.name == "stage_end") {
      const int l = level();
      auto pass = e.text.find("type_pass");
      // Without a valid level or a result the event counts as neither a win nor a loss. A
      // type_pass other than "Win" or "Lose" is ignored below too.
      if (l <= 0 || pass == e.text.end()) return;
      if (pass->second == "Win") {
        LevelFigures& f = levels[l];
        ++f.wins;
        // The win has been counted already; only its duration is optional. If the clock went
        // backwards between the two events, the attempt is left out of the average instead of
        // pulling it down with a negative time.
        if (startedAt && e.time && *e.time >= *startedAt) {
          f.winSeconds += *e.time - *startedAt;
          ++f.timedWins;
        }
      } else if (pass->second == "Lose") {
        ++levels[l].losses;
      }
    } else if (e.name == "ads_info" && running > 0) {
      auto type = e.text.find("ad_request_type");
      if (type == e.text.end()) return;
      if (type->second == "inter_show") ++levels[running].interstitials;
      if (type->second == "videorewarded_show") ++levels[running].rewarded;
    } else if (e.name == "ads_impression") {
      auto stage = e.number.find("stageReached");
      // The level named by the impression takes precedence over the running one, so revenue is
      // booked there even if another level has started since.
      const int l = stage != e.number.end() && stage->second >= 1 && stage->second <= kMaxLevel
                        ? static_cast<int>(stage->second)
                        : running;
      auto revenue = e.number.find("ad_revenue");
      // Infinite, NaN or negative amounts are skipped, since a single one would spoil the level's
      // sum and the running total drawn on the page.
      if (l > 0 && revenue != e.number.end() && std::isfinite(revenue->second) && revenue->second >= 0)
        levels[l].revenue += revenue->second;
    }
  };
  Event e;
  int rc;
  // An event spans as many rows as it has parameters. A change of id means the previous event is
  // complete, so it is applied before the new one begins.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const int64_t id = sqlite3_column_int64(st, 0);
    if (id != e.id) {
      apply(e);
      e = Event{};
      e.id = id;
      e.time = Seconds(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      // The name cannot be NULL because the query's IN list filters on it. The text is copied at
      // once, as SQLite's pointer does not outlive the next step.
      e.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    }
    // The LEFT JOIN yields one row with NULL parameter columns for an event that has none. The
    // event itself is still kept and applied.
    if (sqlite3_column_type(st, 3) == SQLITE_NULL) continue;
    const std::string param = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    // A NULL or blob value falls to the default case and leaves the parameter absent. A level
    // stored as text is therefore not seen by level(), which then uses the running level.
    switch (sqlite3_column_type(st, 4)) {
      case SQLITE_INTEGER:
      case SQLITE_FLOAT: e.number[param] = sqlite3_column_double(st, 4); break;
      case SQLITE_TEXT: e.text[param] = reinterpret_cast<const char*>(sqlite3_column_text(st, 4)); break;
      default: break;
    }
  }
  // No later row follows to push out the last event, so it is applied here.
  apply(e);
  // Copied before the statement is finalized, while the message still belongs to the failed step.
  // Anything but SQLITE_DONE means the rows ended early, and partial figures are not reported as
  // complete.
  const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
  sqlite3_finalize(st);
  if (!error.empty()) throw Failure{fmt::format("{}: cannot be read ({})", file.string(), error)};
  return true;
}

// --- The sweep ---------------------------------------------------------------------------------

struct Job {
  std::string skill;
  int level = 0;
  // The game's own data folder for this run and the file that receives its standard output. Both
  // lie in the scratch folder and are named after skill and level, so that parallel runs do not
  // collide.
  fs::path data, out;
  // Set by posix_spawn and used to find the job again when waitpid reports that a child has ended.
  pid_t pid = -1;
};

// One attempt line of the game's autoplay output: "level 12: won after 8.35 s (shots 40, pops 21)".
bool ParseAttempt(const std::string& line, int& level, bool& won, double& seconds, int64_t& shots) {
  // Room for the seven characters that %7s allows plus the terminator.
  char result[8] = {};
  long long s = 0, p = 0;
  // All five fields must be read, pops included, although pops is then discarded. The outputs may
  // be partly written when this returns false, so callers must use them only on true. The last
  // operand is a comma expression that stores shots and always yields true.
  return std::sscanf(line.c_str(), "level %d: %7s after %lf s (shots %lld, pops %lld)", &level, result, &seconds, &s,
                     &p) == 5 &&
         ((won = std::strcmp(result, "won") == 0) || std::strcmp(result, "lost") == 0) && (shots = s, true);
}

// Adds one finished run to the totals: attempts come from its captured output, ads and revenue
// from its store. It must run before the scratch folder is removed.
void ReadJob(const Job& job, SkillFigures& figures, std::map<int, LevelFigures>& analytics, bool& anyAnalytics) {
  std::ifstream in(job.out);
  int64_t shotsBefore = 0;
  bool gaveUp = false, won = false;
  for (std::string line; std::getline(in, line);) {
    int level = 0;
    bool w = false;
    double seconds = 0;
    int64_t shots = 0;
    // Lines that are not attempts, and attempts at another level, are passed over, because each
    // run is charged to the level it was started for.
    if (ParseAttempt(line, level, w, seconds, shots) && level == job.level) {
      LevelFigures& f = figures.levels[level];
      ++f.starts;
      if (w) {
        ++f.wins;
        f.winSeconds += seconds;
        // The printed shot count is treated as a total over the run, so the attempt's own shots
        // are the difference from the previous line. A loss printed at 40 shots followed by a win
        // at 65 gives the win 25.
        f.winShots += shots - shotsBefore;
        ++f.timedWins;
        won = true;
      } else {
        ++f.losses;
      }
      // Updated after losses as well, otherwise the shots of lost attempts would be added to the
      // win.
      shotsBefore = shots;
    }
    if (line.rfind("autoplay: giving up", 0) == 0) gaveUp = true;
  }
  // A run that ends without any win is a wall even if it never printed the giving-up line, which
  // includes one whose output is empty.
  if (gaveUp || !won) figures.walls.push_back(job.level);
  // A run stops once its win is stored, when the next level has just started: only the job's own level
  // is this run's to report.
  std::map<int, LevelFigures> read;
  if (ReadAnalytics(job.data / "analytics.sqlite3", read)) {
    anyAnalytics = true;
    // Uses find rather than indexing, so a level with no events gets no entry. main relies on an
    // empty map to mean that there are no analytics to show.
    if (auto it = read.find(job.level); it != read.end()) analytics[job.level] += it->second;
  }
}

void Sweep(const fs::path& game, int first, int last, const std::vector<std::string>& skills, int jobs,
           std::map<std::string, SkillFigures>& bySkill, std::map<int, LevelFigures>& analytics, bool& anyAnalytics) {
  // mkdtemp replaces the six X characters in place, so it needs a writable string, and the path is
  // taken from it only afterwards.
  std::string templ = (fs::temp_directory_path() / "drumlin-report-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw Failure{fmt::format("cannot make a scratch folder ({})", std::strerror(errno))};
  const fs::path scratch = templ;
  // Removes the scratch folder on every way out of this function, exceptions included. The
  // error_code overload keeps a failed removal from throwing inside a destructor.
  struct Remover {
    const fs::path& dir;
    ~Remover() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } remover{scratch};

  std::vector<Job> pending;
  for (const std::string& skill : skills)
    for (int level = last; level >= first; --level) {
      Job j{skill, level, scratch / fmt::format("{}-{}", skill, level),
            scratch / fmt::format("{}-{}.txt", skill, level)};
      pending.push_back(std::move(j));
    }
  std::vector<Job> running;
  const size_t total = pending.size();
  size_t done = 0;
  while (!pending.empty() || !running.empty()) {
    // Tops the running games up to the limit before waiting, so each game that ends makes room for
    // the next.
    while (!pending.empty() && static_cast<int>(running.size()) < jobs) {
      Job j = std::move(pending.back());
      pending.pop_back();
      // Each level alone, from a fresh store at that level, seeded by it: every skill meets the same
      // level, and a level given up on (five losses in a row) is a wall, not the end of the sweep.
      std::vector<std::string> args = {game.string(),
                                       "--headless",
                                       "--autoplay",
                                       "--levels",
                                       "1",
                                       "--level",
                                       std::to_string(j.level),
                                       "--seed",
                                       std::to_string(j.level),
                                       "--autoplay-skill",
                                       j.skill,
                                       "--data-dir",
                                       j.data.string()};
      // These pointers refer into args, so args must be complete before this point and must stay
      // alive until the spawn. The null pointer at the end marks the end of the list for the
      // child.
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      // Standard output goes to the job's file, which ReadJob parses later, and standard error is
      // discarded so that parallel games do not write over the progress lines.
      posix_spawn_file_actions_addopen(&actions, 1, j.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      // The child gets this process's environment. posix_spawn returns the error number instead of
      // setting errno, which is why the message below is made from its result.
      const int spawned = posix_spawn(&j.pid, game.c_str(), &actions, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (spawned != 0) throw Failure{fmt::format("cannot run {} ({})", game.string(), std::strerror(spawned))};
      running.push_back(std::move(j));
    }
    int status = 0;
    // Waits for whichever child ends first, since short and long games are mixed. An interrupted
    // wait is simply repeated.
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto it = std::find_if(running.begin(), running.end(), [pid](const Job& j) { return j.pid == pid; });
    if (it == running.end()) continue;
    // Losing a level is a normal result that shows up in the output. A signal or a non-zero exit
    // status stops the whole sweep, and the message gives a command for trying that level by hand.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw Failure{fmt::format("the game failed on level {} ({}): see {} --headless --autoplay --level {}", it->level,
                                it->skill, game.string(), it->level)};
    // Uses the job through the iterator, so it has to come before the erase that invalidates it.
    ReadJob(*it, bySkill[it->skill], analytics, anyAnalytics);
    running.erase(it);
    // Reports every 50th run and the last one: 120 runs print lines at 50, 100 and 120.
    if (++done % 50 == 0 || done == total) std::fprintf(stderr, "drumlin-report: %zu of %zu runs\n", done, total);
  }
}

// --- Level records and the page -----------------------------------------------------------------

// What a boss brings, from its template: how many balloons keep it up and how many rocket sources fire
// at the player.
std::string DescribeBoss(const fs::path& content, const std::string& name) {
  std::ifstream in(content / "resources/Bosses" / (name + ".json"));
  // With exceptions turned off, a missing or malformed file gives a discarded value, and the
  // description is then just left empty.
  const json boss = json::parse(in, nullptr, false);
  if (boss.is_discarded()) return "";
  int balloons = 0, small = 0;
  size_t rockets = 0;
  // A lambda cannot name itself, so it is passed to itself as an argument to recurse. It visits
  // every nested object and array, so parts are counted at any depth.
  auto walk = [&](auto&& self, const json& j) -> void {
    if (j.is_object()) {
      if (const auto t = j.find("type"); t != j.end() && t->is_string()) {
        if (*t == "Balloon") ++balloons;
        if (*t == "MiniBalloon") ++small;
        // Assigned, not added up: if several Boss objects have a source list, the last one visited
        // sets the number.
        if (*t == "Boss" && j.contains("rocketSourceList") && j["rocketSourceList"].is_array())
          rockets = j["rocketSourceList"].size();
      }
      for (const auto& [k, v] : j.items()) self(self, v);
    } else if (j.is_array()) {
      for (const json& v : j) self(self, v);
    }
  };
  walk(walk, boss);
  std::string text;
  if (balloons) text += fmt::format(": {} balloon parts", balloons);
  if (small) text += fmt::format(": {} small balloons", small);
  if (rockets) text += fmt::format("{} {} homing-rocket sources", text.empty() ? ":" : ",", rockets);
  return text;
}

// What a level puts in the way, from its authored record (content/resources/_Data/Level{N}.json).
std::string DescribeLevel(const fs::path& content, int level) {
  std::ifstream in(content / "resources/_Data" / fmt::format("Level{}.json", level));
  json record = json::parse(in, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return "its record could not be read";
  std::vector<std::string> parts;
  // A missing or negative boss number means that this is no boss level. When the list cannot be
  // used, the name stays as the plain number, such as "boss 3".
  if (const int boss = record.value("Boss", -1); boss >= 0) {
    std::ifstream listIn(content / "resources/_Data/BossList.json");
    const json list = json::parse(listIn, nullptr, false);
    std::string name = fmt::format("boss {}", boss);
    if (list.is_object() && list.contains("bossList") && list["bossList"].is_array() && !list["bossList"].empty()) {
      // The level map takes the boss number round the list, as the game does.
      const int n = static_cast<int>(list["bossList"].size());
      // Wraps the number into the list: with 5 bosses, number 12 gives index 2. Only the last part
      // of the entry's path is kept, and DescribeBoss builds the template's file name from it.
      if (const json& entry = list["bossList"][((boss % n) + n) % n]; entry.is_string())
        name = fs::path(entry.get<std::string>()).filename().string();
    }
    parts.push_back(fmt::format("a boss level ({}{})", name, DescribeBoss(content, name)));
  }
  // The enemy count is mentioned only together with a map number of 0 or more.
  if (record.contains("TotalEnemy") && record["TotalEnemy"].is_number() && record.value("Map", -1) >= 0)
    parts.push_back(fmt::format("{} enemies on map {}", record["TotalEnemy"].get<int>(), record.value("Map", 0)));
  if (record.contains("Rocket") && record["Rocket"].is_array() && !record["Rocket"].empty())
    parts.push_back(fmt::format("{} rocket launchers", record["Rocket"].size()));
  if (record.contains("Box") && record["Box"].is_array() && !record["Box"].empty())
    parts.push_back(fmt::format("{} boxes in the way", record["Box"].size()));
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
  return text.empty() ? "nothing special in its record" : text;
}

// Builds parallel arrays with one entry for each level from first to last, so index i is level
// first + i in every one. They must line up with the "levels" labels that main builds from the
// same range.
json LevelsJson(const std::map<int, LevelFigures>& levels, int first, int last) {
  json j = {{"starts", json::array()},   {"wins", json::array()},   {"losses", json::array()},
            {"seconds", json::array()},  {"shots", json::array()},  {"interstitials", json::array()},
            {"rewarded", json::array()}, {"revenue", json::array()}};
  for (int l = first; l <= last; ++l) {
    auto it = levels.find(l);
    // A level nobody played still gets its zeros, since leaving it out would shift all later
    // levels along the chart.
    const LevelFigures f = it == levels.end() ? LevelFigures{} : it->second;
    j["starts"].push_back(f.starts);
    j["wins"].push_back(f.wins);
    j["losses"].push_back(f.losses);
    // Averages become null when nothing was timed, so the chart has no point there instead of a
    // false zero. They are rounded to keep the page small: 25.016 s over 3 wins gives 8.34.
    j["seconds"].push_back(f.timedWins ? json(std::round(f.winSeconds / f.timedWins * 100) / 100) : json(nullptr));
    j["shots"].push_back(f.timedWins && f.winShots ? json(std::round(double(f.winShots) / f.timedWins * 10) / 10)
                                                   : json(nullptr));
    j["interstitials"].push_back(f.interstitials);
    j["rewarded"].push_back(f.rewarded);
    j["revenue"].push_back(std::round(f.revenue * 1e6) / 1e6);
  }
  return j;
}

// Quotes are left as they are, so the result belongs between tags and not inside an attribute
// value.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  return out;
}

// The @...@ marks are filled in by main. The script reads the keys main puts in the data object
// (levels, skills, analytics, attempts, hasAnalytics, currency), so both sides must change
// together. The time, shots and losses charts show one series per skill, or the store's figures
// when no sweep was run; the funnel prefers the store and otherwise uses the bot's attempts.
constexpr const char* kPage = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Drumlin balance report</title>
<style>
body{font-family:"DejaVu Sans",sans-serif;margin:24px;background:#f7f5f0;color:#1d2b53}
h1{margin:0 0 4px}h2{margin:28px 0 6px;font-size:18px}.sub{color:#5f574f;margin-bottom:16px}
.grid{display:grid;grid-template-columns:repeat(auto-fit,minmax(560px,1fr));gap:18px}
.card{background:#fff;border-radius:8px;padding:12px 16px;box-shadow:0 1px 3px #0002}
.card canvas{width:100%;height:260px}table{border-collapse:collapse}td,th{padding:4px 10px;border-bottom:1px solid #ddd;text-align:left}
.note{background:#fff;border-left:4px solid #ffa300;padding:10px 16px;margin-top:18px}
</style>
<script>@CHARTJS@</script></head><body>
<h1>Drumlin balance report</h1><div class="sub">@SUBTITLE@</div>
@SUMMARY@
<div class="grid">
<div class="card"><h2>Level funnel: starts and wins</h2><canvas id="funnel"></canvas></div>
<div class="card"><h2>Time per won level (s)</h2><canvas id="time"></canvas></div>
<div class="card"><h2>Shots per won level</h2><canvas id="shots"></canvas></div>
<div class="card"><h2>Losses per level</h2><canvas id="losses"></canvas></div>
<div class="card"><h2>Interstitials and rewarded videos per level</h2><canvas id="ads"></canvas></div>
<div class="card"><h2>Ad revenue per level and in all</h2><canvas id="revenue"></canvas></div>
</div>
@NOTE@
<script>
const DATA = @DATA@;
const colours = {novice:"#ff004d", average:"#ffa300", expert:"#29adff", all:"#1d2b53"};
Chart.defaults.animation = false;
Chart.defaults.font.family = "DejaVu Sans";
const labels = DATA.levels;
function line(id, key, title) {
  const sets = Object.entries(DATA.skills).map(([name, s]) => ({label: name, data: s[key],
    borderColor: colours[name] || "#000", backgroundColor: colours[name] || "#000", pointRadius: 0, borderWidth: 1.5,
    spanGaps: true}));
  if (!sets.length) sets.push({label: "analytics", data: DATA.analytics[key], borderColor: colours.all, pointRadius: 0});
  new Chart(document.getElementById(id), {type: "line", data: {labels, datasets: sets},
    options: {responsive: false, scales: {x: {title: {display: true, text: "level"}}, y: {beginAtZero: true, title: {display: true, text: title}}}}});
}
function bars(id, sets, title, stacked) {
  new Chart(document.getElementById(id), {type: "bar", data: {labels, datasets: sets},
    options: {responsive: false, scales: {x: {stacked, title: {display: true, text: "level"}}, y: {stacked, beginAtZero: true, title: {display: true, text: title}}}}});
}
const funnel = DATA.hasAnalytics ? DATA.analytics : DATA.attempts;
bars("funnel", [{label: "starts", data: funnel.starts, backgroundColor: "#c2c3c7"},
                {label: "wins", data: funnel.wins, backgroundColor: "#00b543"}], "levels", false);
line("time", "seconds", "seconds");
line("shots", "shots", "shots");
bars("losses", Object.entries(DATA.skills).length ? Object.entries(DATA.skills).map(([name, s]) => ({label: name,
  data: s.losses, backgroundColor: colours[name]})) : [{label: "losses", data: DATA.analytics.losses,
  backgroundColor: colours.all}], "losses", true);
bars("ads", [{label: "interstitials", data: DATA.analytics.interstitials, backgroundColor: "#7e2553"},
             {label: "rewarded videos", data: DATA.analytics.rewarded, backgroundColor: "#29adff"}], "ads shown", true);
let sum = 0;
const cumulative = DATA.analytics.revenue.map(v => (sum += v));
new Chart(document.getElementById("revenue"), {data: {labels, datasets: [
  {type: "bar", label: "per level", data: DATA.analytics.revenue, backgroundColor: "#ffa300", yAxisID: "y"},
  {type: "line", label: "in all", data: cumulative, borderColor: "#1d2b53", pointRadius: 0, yAxisID: "y2"}]},
  options: {responsive: false, scales: {y: {beginAtZero: true, title: {display: true, text: DATA.currency + " per level"}},
    y2: {position: "right", beginAtZero: true, grid: {drawOnChartArea: false}, title: {display: true, text: DATA.currency + " in all"}}}}});
</script></body></html>
)PAGE";

// Replaces only the first occurrence, searching from the top of the page, and leaves the page
// alone if the mark is not found. The order of the calls in main depends on this.
void Replace(std::string& page, std::string_view key, const std::string& value) {
  const size_t at = page.find(key);
  if (at != std::string::npos) page.replace(at, key.size(), value);
}

constexpr const char* kUsage =
    "usage: drumlin-report [--data-dir DIR] [--autoplay-sweep A-B [--skills LIST] [--jobs N]] [--out FILE]\n"
    "  --data-dir DIR        a data folder whose analytics.sqlite3 is read\n"
    "  --autoplay-sweep A-B  play levels A to B (1 to 9999) with the bot at each skill, each level on\n"
    "                        a fresh scratch folder, several games at once\n"
    "  --skills LIST         comma-separated skills for the sweep (default novice,average,expert)\n"
    "  --jobs N              games at once (default: the machine's cores)\n"
    "  --game PATH           the drumlin program (default: beside this one)\n"
    "  --out FILE            the page to write (default drumlin-report.html)\n";

// The whole text has to be a number within the limits. Empty text, "12x", a leading space or plus
// sign, and values too large for an int all end in the same message.
int ParseInt(std::string_view flag, std::string_view text, int min, int max) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
    throw Failure{fmt::format("{}: expected a whole number from {} to {}, got \"{}\"", flag, min, max, text)};
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::optional<fs::path> dataDir;
    std::optional<std::pair<int, int>> sweep;
    std::vector<std::string> skills(std::begin(kSkills), std::end(kSkills));
    // hardware_concurrency may return 0 when the number is unknown, and with no job slots the
    // sweep could never start a game.
    int jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    fs::path out = "drumlin-report.html";
    // Resolved from the running program's own location, so the default holds whatever the current
    // folder is.
    fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "drumlin";
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      // Takes the next argument and moves i past it, so the loop does not read a value as an
      // option. It must be called just once per option.
      auto value = [&]() -> std::string_view {
        if (i + 1 >= argc) throw Failure{fmt::format("{}: missing value", arg)};
        return argv[++i];
      };
      if (arg == "--help" || arg == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
      } else if (arg == "--data-dir") {
        dataDir = fs::path(value());
      } else if (arg == "--autoplay-sweep") {
        const std::string_view range = value();
        // Splits at the first dash: "1-20" gives 1 and 20. A leading dash leaves the first part
        // empty, which ParseInt rejects.
        const size_t dash = range.find('-');
        if (dash == std::string_view::npos)
          throw Failure{fmt::format("--autoplay-sweep: expected A-B, got \"{}\"", range)};
        const int a = ParseInt("--autoplay-sweep", range.substr(0, dash), 1, kMaxLevel);
        const int b = ParseInt("--autoplay-sweep", range.substr(dash + 1), 1, kMaxLevel);
        if (b < a) throw Failure{fmt::format("--autoplay-sweep: {} comes before {}", b, a)};
        sweep = {a, b};
      } else if (arg == "--skills") {
        skills.clear();
        std::string list(value());
        std::stringstream parts(list);
        for (std::string s; std::getline(parts, s, ',');) {
          if (std::find(std::begin(kSkills), std::end(kSkills), s) == std::end(kSkills))
            throw Failure{fmt::format("--skills: expected novice, average or expert, got \"{}\"", s)};
          // Repeated skills are dropped, as they would play the same levels twice and double the
          // figures. The order given is kept for the table rows and the chart series.
          if (std::find(skills.begin(), skills.end(), s) == skills.end()) skills.push_back(s);
        }
        if (skills.empty()) throw Failure{"--skills: expected at least one skill"};
      } else if (arg == "--jobs") {
        jobs = ParseInt(arg, value(), 1, 256);
      } else if (arg == "--game") {
        game = fs::path(value());
      } else if (arg == "--out") {
        out = fs::path(value());
        if (out.empty()) throw Failure{"--out: expected a file name"};
      } else {
        throw Failure{fmt::format("unknown option \"{}\" (see --help)", arg)};
      }
    }
    if (!dataDir && !sweep) throw Failure{"nothing to report: give --data-dir DIR, --autoplay-sweep A-B or both"};

    // Read before any game is started, so that a missing library is reported at once and not after
    // a long sweep.
    std::ifstream chartIn(kChartJs, std::ios::binary);
    const std::string chartJs((std::istreambuf_iterator<char>(chartIn)), {});
    if (chartJs.empty()) throw Failure{fmt::format("{} is missing (apt-get install libjs-chart.js)", kChartJs)};

    std::map<int, LevelFigures> analytics;
    std::map<std::string, SkillFigures> bySkill;
    bool hasAnalytics = false;
    if (dataDir) {
      if (!fs::is_directory(*dataDir)) throw Failure{fmt::format("--data-dir {}: not a folder", dataDir->string())};
      // A folder without a store is an error only when it is the sole source. With a sweep, the
      // report goes on with what the runs provide.
      if (!ReadAnalytics(*dataDir / "analytics.sqlite3", analytics) && !sweep)
        throw Failure{fmt::format("--data-dir {}: no analytics.sqlite3 there", dataDir->string())};
      hasAnalytics = true;
    }
    if (sweep) {
      if (!fs::exists(game)) throw Failure{fmt::format("{}: the game is not there (--game PATH)", game.string())};
      Sweep(game, sweep->first, sweep->second, skills, jobs, bySkill, analytics, hasAnalytics);
    }

    // Without a sweep the range starts inverted, at 9999 to 1, so the first level found sets both
    // ends. With one it can only widen: a sweep of 10 to 20 plus a store that has level 3 gives 3
    // to 20.
    int first = sweep ? sweep->first : kMaxLevel, last = sweep ? sweep->second : 1;
    for (const auto& [l, f] : analytics) {
      first = std::min(first, l);
      last = std::max(last, l);
    }
    // Still inverted means that no level was found, and the page then shows level 1 alone with
    // zeros.
    if (first > last) first = last = 1;

    json data;
    data["levels"] = json::array();
    for (int l = first; l <= last; ++l) data["levels"].push_back(l);
    data["analytics"] = LevelsJson(analytics, first, last);
    // Tests for actual figures too, since the flag is also set for a data folder that had no store
    // or no usable events.
    data["hasAnalytics"] = hasAnalytics && !analytics.empty();
    data["currency"] = "USD";
    data["skills"] = json::object();
    // Only starts and wins are summed, which is all the funnel reads. Losses and times stay at
    // zero here and are taken from the skills further down.
    std::map<int, LevelFigures> allAttempts;
    for (const std::string& s : skills)
      if (auto it = bySkill.find(s); it != bySkill.end()) {
        data["skills"][s] = LevelsJson(it->second.levels, first, last);
        for (const auto& [l, f] : it->second.levels) {
          allAttempts[l].starts += f.starts;
          allAttempts[l].wins += f.wins;
        }
      }
    data["attempts"] = LevelsJson(allAttempts, first, last);

    // The summary table and the hardest levels: most losses over the skills, the novice's counting
    // first, then the longest wins.
    std::string summary;
    if (!bySkill.empty()) {
      summary =
          "<table><tr><th>skill</th><th>levels won</th><th>losses</th><th>walls (given up)</th><th>mean time per won "
          "level</th></tr>";
      for (const std::string& s : skills) {
        const SkillFigures& f = bySkill[s];
        int wins = 0, losses = 0, timed = 0;
        double secs = 0;
        for (const auto& [l, lf] : f.levels) {
          wins += lf.wins;
          losses += lf.losses;
          secs += lf.winSeconds;
          timed += lf.timedWins;
        }
        std::string walls;
        for (int w : f.walls) walls += (walls.empty() ? "" : ", ") + std::to_string(w);
        summary += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{:.1f} s</td></tr>", s, wins,
                               losses, walls.empty() ? "none" : walls, timed ? secs / timed : 0.0);
      }
      summary += "</table>";
    }
    // Losses are summed over the skills, while seconds is the mean of the skills' own means, so
    // each skill weighs the same however many wins it has: 20 s and 10 s give 15 s.
    struct Hard {
      int level, losses;
      double seconds;
    };
    std::vector<Hard> hard;
    const std::map<int, LevelFigures>& source = bySkill.empty() ? analytics : allAttempts;
    for (const auto& [l, f] : source) {
      // After a sweep this starts at 0 and is added up from the skills, because allAttempts
      // carries no losses. With only a store, the level's own figure is used.
      int losses = bySkill.empty() ? f.losses : 0;
      double seconds = 0;
      int timedSkills = 0;
      for (auto& [s, sf] : bySkill)
        if (auto it = sf.levels.find(l); it != sf.levels.end()) {
          losses += it->second.losses;
          if (it->second.timedWins) {
            seconds += it->second.winSeconds / it->second.timedWins;
            ++timedSkills;
          }
        }
      if (timedSkills > 0) seconds /= timedSkills;
      if (bySkill.empty() && f.timedWins) seconds = f.winSeconds / f.timedWins;
      hard.push_back({l, losses, seconds});
    }
    // The most losses come first, with each skill's losses counting alike. Equal losses are
    // ordered by the longer time to win.
    std::sort(hard.begin(), hard.end(), [](const Hard& a, const Hard& b) {
      return a.losses != b.losses ? a.losses > b.losses : a.seconds > b.seconds;
    });
    // Expected beside the game program, so --game also decides where the level records are read
    // from, even without a sweep.
    const fs::path content = fs::path(game).parent_path() / "content";
    std::string note = "<div class=\"note\"><b>Hardest levels</b><ol>";
    for (size_t i = 0; i < std::min<size_t>(3, hard.size()); ++i) {
      const Hard& h = hard[i];
      std::string perSkill;
      for (const std::string& s : skills)
        if (auto it = bySkill[s].levels.find(h.level); it != bySkill[s].levels.end())
          perSkill += fmt::format("{}{} {} lost", perSkill.empty() ? "" : ", ", s, it->second.losses);
      note += fmt::format("<li>Level {}: {} losses{}{}; {}.</li>", h.level, h.losses,
                          perSkill.empty() ? "" : " (" + perSkill + ")",
                          h.seconds > 0 ? fmt::format(", {:.1f} s to win on average over the skills", h.seconds) : "",
                          Escape(DescribeLevel(content, h.level)));
      std::printf("hardest %zu: level %d, %d losses%s; %s\n", i + 1, h.level, h.losses,
                  perSkill.empty() ? "" : (" (" + perSkill + ")").c_str(), DescribeLevel(content, h.level).c_str());
    }
    note += "</ol></div>";
    if (!data["hasAnalytics"].get<bool>())
      note +=
          "<div class=\"note\">No analytics events were found, so the ad and revenue charts are empty; the funnel "
          "counts the bot's attempts.</div>";

    std::string subtitle = sweep ? fmt::format("Autoplay sweep of levels {} to {}, skills {}", sweep->first,
                                               sweep->second, fmt::join(skills, ", "))
                                 : "";
    if (dataDir) subtitle += (subtitle.empty() ? "" : "; ") + fmt::format("analytics of {}", dataDir->string());

    std::string page = kPage;
    std::string dataText = data.dump();
    // The JSON sits inside a script element, which the browser ends at "</script" even within a
    // string. "<\/" means the same to JavaScript, and stepping by 3 skips the text just written.
    for (size_t at = 0; (at = dataText.find("</", at)) != std::string::npos; at += 3) dataText.replace(at, 2, "<\\/");
    std::string chart = chartJs;
    // Only "</script" is changed here, because in program code "</" may also be an operator
    // followed by a regular expression. The step of 9 is the length of "<\/script".
    for (size_t at = 0; (at = chart.find("</script", at)) != std::string::npos; at += 9) chart.replace(at, 2, "<\\/");
    // Filled from the bottom of the page to the top. Each search then meets the template's own
    // mark before any text already inserted, so a folder name or library code that happens to
    // contain such a mark is not replaced.
    Replace(page, "@DATA@", dataText);
    Replace(page, "@NOTE@", note);
    Replace(page, "@SUMMARY@", summary);
    Replace(page, "@SUBTITLE@", Escape(subtitle));
    Replace(page, "@CHARTJS@", chart);
    // Written next to the target and renamed into place, so an earlier page survives if writing
    // fails and no half-written page appears under the final name. Keeping it in the same folder
    // avoids a rename across file systems.
    const fs::path temporary = fs::path(out.string() + ".part");
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file << page;
      // Also catches a file that could not be opened, since the stream stays in its failed state.
      // The enclosing block closes the file before it is renamed.
      if (!file.flush()) throw Failure{fmt::format("{}: cannot be written", out.string())};
    }
    std::error_code ec;
    fs::rename(temporary, out, ec);
    if (ec) throw Failure{fmt::format("{}: cannot be written ({})", out.string(), ec.message())};
    std::printf("drumlin-report: wrote %s\n", out.c_str());
    return 0;
  } catch (const Failure& f) {
    std::fprintf(stderr, "drumlin-report: %s\n", f.message.c_str());
    return kExitBadInput;
  }
}
