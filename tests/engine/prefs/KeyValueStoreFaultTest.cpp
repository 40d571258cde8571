// A store that cannot be written is not a store that cannot be read. The faults are real: file and
// folder permissions, and a file-size limit in place of a full disk, in a child process (run as an
// unprivileged user when the tests run as root, whom permissions do not stop).
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;

constexpr uid_t kNobody = 65534;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "drumlin-kvfault-XXXXXX").string();
    path = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

bool AnyAside(const fs::path& dir) {
  for (const std::string& n : Names(dir))
    if (n.find(".corrupt-") != std::string::npos) return true;
  return false;
}

// A store of ours in `dir` holding the player's level 50, closed.
void MakeStore(const fs::path& dir) {
  ASSERT_TRUE(KeyValueStore::Open(dir));
  KeyValueStore::Instance().SetInt("KEY_LEVEL_NUMBER", 50);
  KeyValueStore::Instance().SetString("KEY_SAVED_GUN", "SMG3");
  KeyValueStore::Close();
}

// Runs `body` in a child (as an unprivileged user when we are root) and fails with what it reports.
template <class Body>
void InChild(const fs::path& dir, Body body) {
  if (geteuid() == 0) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
      ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                           setresuid(kNobody, kNobody, kNobody) != 0))
      _exit(3);
    std::string failures;
    body(failures);
    if (!failures.empty() && write(fds[1], failures.data(), failures.size()) < 0) _exit(4);
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_EQ(report, "");
}

#define CHILD_EXPECT(condition) \
  if (!(condition)) failures += std::string(__FILE__ ":") + std::to_string(__LINE__) + ": " #condition "\n"

enum class Fault { ReadOnlyFile, ReadOnlyFolder, FullDisk, DiskFillsWhilePlaying };

void Apply(Fault fault, const fs::path& dir, bool on) {
  const fs::path file = dir / KeyValueStore::kFileName;
  switch (fault) {
    case Fault::ReadOnlyFile: chmod(file.c_str(), on ? 0400 : 0600); break;
    case Fault::ReadOnlyFolder: chmod(dir.c_str(), on ? 0500 : 0700); break;
    case Fault::FullDisk:
    case Fault::DiskFillsWhilePlaying: {
      // Nothing may grow past its present size: no log, no log index, no new page (the open store's
      // log is the one file that grows with writes).
      const fs::path grows = fault == Fault::FullDisk ? file : fs::path(file.string() + "-wal");
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = on ? static_cast<rlim_t>(fs::file_size(grows)) : limit.rlim_max;
      setrlimit(RLIMIT_FSIZE, &limit);
      break;
    }
  }
}

// Before, each of these moved the healthy store aside and the player started again at level 1.
// Now the game plays on the values it read, a warning says once that progress is not saved, the file
// stays as it was, and once the fault goes the next write saves everything that waited.
TEST(KeyValueStoreFaultTest, AStoreThatCannotBeWrittenKeepsItsValuesAndSavesThemLater) {
  KeyValueStore::Close();
  struct Case {
    const char* name;
    Fault fault;
    bool beforeOpen = true;  // else the fault comes after the store opened fine
  };
  const Case cases[] = {
      {"read-only file", Fault::ReadOnlyFile},
      {"read-only data folder", Fault::ReadOnlyFolder},
      {"full disk", Fault::FullDisk},
      {"the disk fills while playing", Fault::DiskFillsWhilePlaying, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeStore(dir.path);
    const fs::path file = dir.path / KeyValueStore::kFileName;
    const std::string before = ReadBytes(file);
    InChild(dir.path, [&](std::string& failures) {
      if (c.beforeOpen) Apply(c.fault, dir.path, true);
      KeyValueStore& store = KeyValueStore::Instance();
      {
        LogCapture log;
        CHILD_EXPECT(KeyValueStore::Open(dir.path));
        if (!c.beforeOpen) Apply(c.fault, dir.path, true);
        CHILD_EXPECT(store.GetInt("KEY_LEVEL_NUMBER") == 50);
        CHILD_EXPECT(store.GetString("KEY_SAVED_GUN") == "SMG3");
        for (int level = 51; level <= 53; ++level) store.SetInt("KEY_LEVEL_NUMBER", level);
        store.DeleteKey("KEY_SAVED_GUN");
        CHILD_EXPECT(store.GetInt("KEY_LEVEL_NUMBER") == 53);
        CHILD_EXPECT(!store.isSaving());
        CHILD_EXPECT(store.unsavedCount() == 2);
        int warnings = 0;
        for (const auto& e : log.entries()) {
          CHILD_EXPECT(e.level != LogLevel::Error);
          if (e.text.find("progress is not saved") != std::string::npos) ++warnings;
        }
        CHILD_EXPECT(warnings == 1);
        if (c.beforeOpen) CHILD_EXPECT(ReadBytes(file) == before);
        CHILD_EXPECT(!AnyAside(dir.path));
      }
      Apply(c.fault, dir.path, false);
      store.SetInt("KEY_TRIES", 1);
      CHILD_EXPECT(store.isSaving());
      KeyValueStore::Close();
      CHILD_EXPECT(KeyValueStore::Open(dir.path));
      CHILD_EXPECT(store.GetInt("KEY_LEVEL_NUMBER") == 53);
      CHILD_EXPECT(!store.HasKey("KEY_SAVED_GUN"));
      CHILD_EXPECT(store.GetInt("KEY_TRIES") == 1);
      KeyValueStore::Close();
    });
  }
}

// What waits when the game closes gets a last try then.
TEST(KeyValueStoreFaultTest, CloseSavesWhatWaitsOnceItCan) {
  KeyValueStore::Close();
  TempDir dir;
  MakeStore(dir.path);
  InChild(dir.path, [&](std::string& failures) {
    Apply(Fault::ReadOnlyFolder, dir.path, true);
    CHILD_EXPECT(KeyValueStore::Open(dir.path));
    KeyValueStore::Instance().SetInt("KEY_LEVEL_NUMBER", 60);
    Apply(Fault::ReadOnlyFolder, dir.path, false);
    KeyValueStore::Close();
    CHILD_EXPECT(KeyValueStore::Open(dir.path));
    CHILD_EXPECT(KeyValueStore::Instance().GetInt("KEY_LEVEL_NUMBER") == 60);
    KeyValueStore::Close();
  });
}

// A file its owner may not read is left where it is (whoever took the right away may give it back);
// the game runs on defaults in memory.
TEST(KeyValueStoreFaultTest, AFileThatMayNotBeReadIsLeftAsItIs) {
  KeyValueStore::Close();
  TempDir dir;
  MakeStore(dir.path);
  const fs::path file = dir.path / KeyValueStore::kFileName;
  const std::string before = ReadBytes(file);
  InChild(dir.path, [&](std::string& failures) {
    chmod(file.c_str(), 0200);
    LogCapture log;
    CHILD_EXPECT(!KeyValueStore::Open(dir.path));
    CHILD_EXPECT(!KeyValueStore::Instance().isPersistent());
    CHILD_EXPECT(
        log.ContainsPrefix("Key-value store " + file.string() + " cannot be read (cannot read it: Permission denied)"));
    KeyValueStore::Instance().SetInt("KEY_LEVEL_NUMBER", 2);
    KeyValueStore::Close();
    chmod(file.c_str(), 0600);
    CHILD_EXPECT(!AnyAside(dir.path));
    CHILD_EXPECT(ReadBytes(file) == before);
  });
}

}  // namespace
