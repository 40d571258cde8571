#include "engine/prefs/KeyValueStore.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "support/EngineFixture.h"

// SQLite reaches the disk's flush through these two; counting the calls made on the test's own
// thread shows whether a write ever waits for the disk there.
namespace {
thread_local bool tCountSyncs = false;
std::atomic<int> gCountedSyncs{0};

template <class Fn>
Fn RealFunction(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = RealFunction<int (*)(int)>("fsync");
  if (tCountSyncs) gCountedSyncs.fetch_add(1);
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = RealFunction<int (*)(int)>("fdatasync");
  if (tCountSyncs) gCountedSyncs.fetch_add(1);
  return real(fd);
}

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;
using engine::ValueKind;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "drumlin-kv-XXXXXX").string();
    path = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-")) out.push_back(entry.path());
  }
  return out;
}

// The process's store, on a file of the test's own; the clean process after the test closes it.
class KeyValueStoreTest : public testing_support::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    ASSERT_TRUE(KeyValueStore::Open(dir.path));
  }
  void Reopen() {
    KeyValueStore::Close();
    ASSERT_TRUE(KeyValueStore::Open(dir.path));
  }
  fs::path File() const { return dir.path / KeyValueStore::kFileName; }
  KeyValueStore& store = KeyValueStore::Instance();
  TempDir dir;
};

TEST_F(KeyValueStoreTest, ValuesOfEveryKindSurviveReopen) {
  const std::string tricky = std::string("it's \"quoted\"; DROP TABLE kv; --\0tail", 37);
  store.SetInt("min", INT_MIN);
  store.SetInt("max", INT_MAX);
  store.SetFloat("tenth", 0.1f);
  store.SetFloat("big", -3.4e38f);
  store.SetFloat("inf", std::numeric_limits<float>::infinity());
  store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  store.SetString("empty", "");
  store.SetString("tricky", tricky);
  store.SetString("", "empty key");
  store.SetString("unicode key ü ☂", "värde");
  store.SetInt("overwritten", 1);
  store.SetInt("overwritten", 2);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before reopen" : "after reopen");
    EXPECT_EQ(store.GetInt("min", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("max", 0), INT_MAX);
    EXPECT_EQ(store.GetFloat("tenth", 0), 0.1f);
    EXPECT_EQ(store.GetFloat("big", 0), -3.4e38f);
    EXPECT_TRUE(std::isinf(store.GetFloat("inf", 0)));
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 0)));
    EXPECT_EQ(store.KindOf("nan"), ValueKind::Float);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "def"), "");
    EXPECT_EQ(store.GetString("tricky"), tricky);
    EXPECT_EQ(store.GetString(""), "empty key");
    EXPECT_EQ(store.GetString("unicode key ü ☂"), "värde");
    EXPECT_EQ(store.GetInt("overwritten"), 2);
    Reopen();
  }
}

TEST_F(KeyValueStoreTest, OnlyItsOwnerMayReadTheFile) {
  store.SetString("login_token", "secret");
  const auto perms = fs::status(File()).permissions();
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(KeyValueStoreTest, AKeyHoldsOneKindAndOtherKindsReadAsTheDefault) {
  struct Stored {
    const char* name;
    void (*write)(KeyValueStore&);
    ValueKind kind;
  };
  const Stored stored[] = {
      {"int 5", [](KeyValueStore& s) { s.SetInt("k", 5); }, ValueKind::Int},
      {"float 2.5", [](KeyValueStore& s) { s.SetFloat("k", 2.5f); }, ValueKind::Float},
      {"string \"7\"", [](KeyValueStore& s) { s.SetString("k", "7"); }, ValueKind::String},
  };
  for (const Stored& s : stored) {
    // Each write replaces the kind the key held before.
    for (const Stored& before : stored) before.write(store);
    s.write(store);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(std::string(s.name) + (pass == 0 ? "" : " after reopen"));
      EXPECT_EQ(store.KindOf("k"), s.kind);
      EXPECT_EQ(store.GetInt("k", -1), s.kind == ValueKind::Int ? 5 : -1);
      EXPECT_EQ(store.GetFloat("k", -1.5f), s.kind == ValueKind::Float ? 2.5f : -1.5f);
      EXPECT_EQ(store.GetString("k", "def"), s.kind == ValueKind::String ? "7" : "def");
      Reopen();
    }
  }
  EXPECT_EQ(store.KindOf("absent"), std::nullopt);
  EXPECT_EQ(store.GetInt("absent", 9), 9);
  EXPECT_EQ(store.GetString("absent", "d"), "d");
}

TEST_F(KeyValueStoreTest, DeletesPersist) {
  store.SetInt("a", 1);
  store.SetString("b", "x");
  store.SetFloat("c", 1);
  store.DeleteKey("a");
  store.DeleteKey("never there");
  EXPECT_FALSE(store.HasKey("a"));
  Reopen();
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_TRUE(store.HasKey("b"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("b"));
  store.SetInt("after", 3);
  Reopen();
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_EQ(store.GetInt("after"), 3);
}

TEST_F(KeyValueStoreTest, ClosedStoreKeepsValuesInMemoryOnly) {
  store.SetInt("onDisk", 1);
  KeyValueStore::Close();
  EXPECT_FALSE(store.isPersistent());
  EXPECT_FALSE(store.HasKey("onDisk"));
  store.SetInt("inMemory", 2);
  EXPECT_EQ(store.GetInt("inMemory"), 2);
  ASSERT_TRUE(KeyValueStore::Open(dir.path));
  EXPECT_FALSE(store.HasKey("inMemory"));
  EXPECT_EQ(store.GetInt("onDisk"), 1);
}

// A bad value read again and again (the player's level, read six times as a game starts) is
// reported once; a write of the key, or a new session, makes its next report new again.
TEST_F(KeyValueStoreTest, EachReportOnAValueIsMadeOnce) {
  const std::string asInt = "holds a string, not an int";
  const std::string asFloat = "holds a string, not a float";
  store.SetString("level", "seven");
  EXPECT_TRUE(store.FirstReportOf("level", asInt));
  EXPECT_FALSE(store.FirstReportOf("level", asInt));
  EXPECT_TRUE(store.FirstReportOf("level", asFloat)) << "another report on the same value";
  EXPECT_TRUE(store.FirstReportOf("other", asInt)) << "another key";
  store.SetString("level", "eight");
  EXPECT_TRUE(store.FirstReportOf("level", asInt)) << "a new value";
  EXPECT_FALSE(store.FirstReportOf("other", asInt));
  Reopen();
  EXPECT_TRUE(store.FirstReportOf("other", asInt)) << "a new session";
}

// A store of ours with enough rows for several pages, closed (so everything is in the one file).
std::string MakeStoreBytes() {
  TempDir d;
  KeyValueStore::Open(d.path);
  for (int i = 0; i < 400; ++i) KeyValueStore::Instance().SetString("key" + std::to_string(i), std::string(40, 'v'));
  KeyValueStore::Close();
  return ReadBytes(d.path / KeyValueStore::kFileName);
}

TEST_F(KeyValueStoreTest, UnusableFilesAreMovedAsideAndAFreshStoreStarts) {
  KeyValueStore::Close();
  const std::string good = MakeStoreBytes();
  ASSERT_GT(good.size(), 4u * 4096u);
  struct Case {
    const char* name;
    std::string bytes;     // the file's content, unless folder
    bool folder = false;   // a folder in the file's place
    const char* expected;  // in the logged reason
    bool withLog = true;   // a stale log beside it
  };
  std::string foreign = good;
  foreign.replace(68, 4, "\x00\x00\x00\x07", 4);  // the header's application id
  std::string damaged = good;
  damaged.replace(4096, 4096, std::string(4096, '\xa5'));  // the table's root page
  // Ours by its header, in rollback-journal mode, with a table of another layout: the move used to
  // follow the switch to write-ahead logging, which rewrote the header of the copy set aside.
  std::string otherLayout;
  {
    TempDir d;
    const fs::path f = d.path / "other.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "PRAGMA application_id=1146244428; PRAGMA user_version=1; CREATE TABLE prefs(name, value);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    otherLayout = ReadBytes(f);
  }
  const Case cases[] = {
      {"garbage bytes", std::string(3000, '\x5a') + "not a database", false, "not an SQLite database"},
      {"another program's database", foreign, false, "not a key-value store of this game (application id 7"},
      {"damaged pages", damaged, false, "integrity check failed"},
      {"a table of another layout", otherLayout, false, "unexpected table layout", false},
      {"a folder in its place", "", true, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir local;
    const fs::path file = local.path / KeyValueStore::kFileName;
    if (c.folder) {
      fs::create_directory(file);
    } else {
      WriteBytes(file, c.bytes);
      if (c.withLog) WriteBytes(file.string() + "-wal", "stale log");
    }
    LogCapture log;
    ASSERT_TRUE(KeyValueStore::Open(local.path));
    EXPECT_TRUE(store.isPersistent());
    EXPECT_FALSE(store.HasKey("key1"));

    ASSERT_EQ(log.entries().size(), 1u);
    const auto& e = log.entries()[0];
    EXPECT_EQ(e.level, LogLevel::Error);
    EXPECT_TRUE(e.text.starts_with("Key-value store " + file.string() + " cannot be read (")) << e.text;
    EXPECT_NE(e.text.find(c.expected), std::string::npos) << e.text;
    EXPECT_NE(e.text.find("moved it to " + file.string() + ".corrupt-"), std::string::npos) << e.text;

    // The file byte for byte, and its log with it.
    std::vector<fs::path> mains;
    for (const fs::path& p : MovedAside(local.path)) {
      if (!p.string().ends_with("-wal") && !p.string().ends_with("-shm")) mains.push_back(p);
    }
    ASSERT_EQ(mains.size(), 1u);
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(mains[0]));
    } else {
      EXPECT_EQ(ReadBytes(mains[0]), c.bytes);
      if (c.withLog) {
        EXPECT_EQ(ReadBytes(mains[0].string() + "-wal"), "stale log");
      }
    }

    store.SetInt("fresh", 1);
    KeyValueStore::Close();
    ASSERT_TRUE(KeyValueStore::Open(local.path));
    EXPECT_EQ(store.GetInt("fresh"), 1);
    KeyValueStore::Close();
  }
}

TEST_F(KeyValueStoreTest, AnEmptyFileIsAFreshStoreAndStaysPut) {
  KeyValueStore::Close();
  WriteBytes(File(), "");
  LogCapture log;
  ASSERT_TRUE(KeyValueStore::Open(dir.path));
  EXPECT_TRUE(log.entries().empty());
  EXPECT_TRUE(MovedAside(dir.path).empty());
  store.SetInt("a", 1);
  Reopen();
  EXPECT_EQ(store.GetInt("a"), 1);
}

// SQLite would delete it; it may be all that is left of someone's progress.
TEST_F(KeyValueStoreTest, ALogWithoutItsDatabaseIsMovedAsideNotDeleted) {
  KeyValueStore::Close();
  fs::remove(File());
  WriteBytes(File().string() + "-wal", "frames");
  LogCapture log;
  ASSERT_TRUE(KeyValueStore::Open(dir.path));
  EXPECT_TRUE(
      log.ContainsPrefix("Key-value store " + File().string() + " cannot be read (a log without its database)"));
  const auto aside = MovedAside(dir.path);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(aside[0].string().ends_with("-wal"));
  EXPECT_EQ(ReadBytes(aside[0]), "frames");
}

TEST_F(KeyValueStoreTest, AFolderThatCannotBeMadeLeavesTheStoreInMemory) {
  KeyValueStore::Close();
  WriteBytes(dir.path / "plain file", "x");
  LogCapture log;
  EXPECT_FALSE(KeyValueStore::Open(dir.path / "plain file" / "data"));
  EXPECT_FALSE(store.isPersistent());
  EXPECT_TRUE(log.ContainsPrefix("Key-value store: cannot create the data folder "));
  store.SetInt("a", 1);
  EXPECT_EQ(store.GetInt("a"), 1);
}

// Bursts of writes with pauses between them, as the game writes: each burst sets off a background
// checkpoint that copies the whole log, so the next burst begins on a fully copied log, where SQLite
// would start the log over in the writing thread and sync its new header there. No write may
// flush on the calling thread, through several starts of a new log too, and the log stays bounded.
TEST_F(KeyValueStoreTest, WritesNeverSyncOnTheCallingThread) {
  KeyValueStore::Close();
  gCountedSyncs = 0;
  tCountSyncs = true;
  ASSERT_TRUE(KeyValueStore::Open(dir.path));
  EXPECT_GT(gCountedSyncs.exchange(0), 0) << "the count sees the sync of a new log's header in Open";

  int writes = 0;
  int bursts = 0;
  for (; bursts < 200 && store.upkeepDone().logRestarts < 3; ++bursts) {
    const int roundsBefore = store.upkeepDone().checkpoints;
    for (int i = 0; i < KeyValueStore::kCheckpointAfterWrites; ++i, ++writes) {
      store.SetInt("k" + std::to_string(writes % 300), writes);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (store.upkeepDone().checkpoints == roundsBefore && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const int writeSyncs = gCountedSyncs.exchange(0);
  tCountSyncs = false;
  EXPECT_EQ(writeSyncs, 0);
  EXPECT_GE(store.upkeepDone().logRestarts, 3) << "after " << bursts << " bursts";
  EXPECT_GE(store.upkeepDone().checkpoints, bursts);
  std::error_code ec;
  EXPECT_LT(fs::file_size(File().string() + "-wal", ec), 2u * KeyValueStore::kRestartLogFrames * (4096 + 24));

  Reopen();
  for (int i = writes - 300; i < writes; ++i) EXPECT_EQ(store.GetInt("k" + std::to_string(i % 300)), i);
}

// A child writes and reports each write once it has returned; it is SIGKILLed at some point,
// mid-write or mid-checkpoint: every reported write must be there afterwards. Rounds write on
// after the kill, each stopping at another point (across starts of a new log too).
TEST_F(KeyValueStoreTest, EveryReturnedWriteSurvivesSigkill) {
  // The first kill comes before any checkpoint: the new store is all in its log then.
  constexpr int kKillAfter[] = {1, 300, 1700, 4200};
  std::vector<int> lastWritten;
  KeyValueStore::Close();
  for (int round = 0; round < static_cast<int>(std::size(kKillAfter)); ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      if (!KeyValueStore::Open(dir.path)) _exit(3);
      KeyValueStore& s = KeyValueStore::Instance();
      for (int i = 0; i < 100000; ++i) {
        const std::string key = std::to_string(round) + "." + std::to_string(i);
        if (i % 3 == 0)
          s.SetInt(key, i);
        else if (i % 3 == 1)
          s.SetFloat(key, static_cast<float>(i) + 0.25f);
        else
          s.SetString(key, "v" + std::to_string(i));
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      for (;;) pause();
    }
    close(fds[1]);
    int last = -1;
    int done = 0;
    while (last + 1 < kKillAfter[round] && read(fds[0], &done, sizeof done) == sizeof done) last = done;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    while (read(fds[0], &done, sizeof done) == sizeof done) last = done;  // written before the kill
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GE(last + 1, kKillAfter[round]);
    lastWritten.push_back(last);

    ASSERT_TRUE(KeyValueStore::Open(dir.path));
    for (int r = 0; r <= round; ++r) {
      int missing = 0;
      for (int i = 0; i <= lastWritten[r]; ++i) {
        const std::string key = std::to_string(r) + "." + std::to_string(i);
        const bool ok = i % 3 == 0   ? store.GetInt(key, -1) == i
                        : i % 3 == 1 ? store.GetFloat(key, -1) == static_cast<float>(i) + 0.25f
                                     : store.GetString(key) == "v" + std::to_string(i);
        if (!ok) ++missing;
      }
      EXPECT_EQ(missing, 0) << "writes of round " << r << " lost after the kill in round " << round;
    }
    KeyValueStore::Close();
  }
}

}  // namespace
