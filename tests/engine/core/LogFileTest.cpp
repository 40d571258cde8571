#include "engine/core/LogFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "drumlin-logfile-XXXXXX").string();
    dir = mkdtemp(templ.data());
    file = dir / "drumlin.log";
    Log::SetStderrEnabled(false);
  }
  void TearDown() override {
    Log::SetStderrEnabled(true);
    fs::remove_all(dir);
  }
  static std::string Read(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static fs::perms OthersAndGroup(const fs::path& f) {
    return fs::status(f).permissions() & (fs::perms::group_all | fs::perms::others_all);
  }
  fs::path dir;
  fs::path file;
};

// The log can hold account ids and addresses: only its owner may read it, as with the key-value
// store, whether the run makes the file or finds one an older version left readable by everyone.
TEST_F(LogFileTest, OnlyItsOwnerMayReadIt) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an existing 0644 file" : "a new file");
    fs::remove(file);
    if (existing) {
      std::ofstream(file) << "info: an older line\n";
      fs::permissions(file, fs::perms(0644));
    }
    LogFile log;
    std::string why;
    ASSERT_TRUE(log.Open(file, why)) << why;
    Log::Warning("a line");
    EXPECT_EQ(OthersAndGroup(file), fs::perms::none);
    EXPECT_EQ(Read(file), std::string(existing ? "info: an older line\n" : "") + "warning: a line\n");
  }
}

// The log is capped: past its maximum the file becomes "<name>.1" (replacing an older one) and a
// new one starts, so two files at most, each about the maximum. Before, it grew 3 KB a level
// without end.
TEST_F(LogFileTest, PastItsMaximumTheLogRotates) {
  constexpr uintmax_t kMaximum = 1000;
  LogFile log;
  std::string why;
  ASSERT_TRUE(log.Open(file, why, kMaximum)) << why;
  for (int i = 0; i < 100; ++i) Log::InfoF("line {:03} {}", i, std::string(40, 'x'));
  const fs::path older = dir / "drumlin.log.1";
  ASSERT_TRUE(fs::exists(older));
  EXPECT_LE(fs::file_size(file), kMaximum);
  EXPECT_LE(fs::file_size(older), kMaximum);
  EXPECT_EQ(OthersAndGroup(older), fs::perms::none);
  // The newest line is in the file, the lines before it in order across the two.
  const std::string now = Read(file);
  EXPECT_NE(now.find("line 099"), std::string::npos);
  const std::string both = Read(older) + now;
  EXPECT_LT(both.find("line 080"), both.find("line 081"));
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().filename().string().starts_with("drumlin.log");
  EXPECT_EQ(files, 2u);

  // A run that finds a full log starts a new one.
  LogFile again;
  ASSERT_TRUE(again.Open(older, why, 100)) << why;
  EXPECT_EQ(fs::file_size(older), 0u);
}

// Only a regular file: a link or a device in its place is refused (the log never writes through a
// link into another file), and a line longer than 4 KB is cut there, saying how long it was.
TEST_F(LogFileTest, OnlyARegularFileAndBoundedLines) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const fs::path target = dir / "elsewhere.txt";
  const Case refused[] = {
      {"a link", [&] { fs::create_symlink(target, file); }},
      {"a folder", [&] { fs::create_directory(file); }},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file);
    c.make();
    LogFile log;
    std::string why;
    EXPECT_FALSE(log.Open(file, why));
    EXPECT_FALSE(why.empty());
    Log::Info("not written");
    EXPECT_FALSE(fs::exists(target));
  }
  fs::remove_all(file);
  LogFile log;
  std::string why;
  ASSERT_TRUE(log.Open(file, why)) << why;
  Log::Info(std::string(300 * 1024, 'v'));
  const std::string text = Read(file);
  EXPECT_LE(text.size(), Log::kMaximumLineBytes + 16);
  EXPECT_NE(text.find("... (line cut, 307200 bytes in all)\n"), std::string::npos);
}

}  // namespace

// A log opened later keeps its lines until the boot scene has had its say: with logging still on,
// the file gets every line in order, the ones before the commit first; switched off by then, no file
// is made at all and nothing after it is written either.
TEST_F(LogFileTest, OpenedLaterCommitWritesTheHeldLinesOrMakesNoFile) {
  for (const bool loggingStaysOn : {true, false}) {
    SCOPED_TRACE(loggingStaysOn ? "logging on" : "logging switched off before the commit");
    fs::remove(file);
    {
      LogFile log;
      log.OpenLater(file);
      Log::Info("before the boot scene");
      EXPECT_FALSE(fs::exists(file));
      if (!loggingStaysOn) Log::SetEnabled(false);
      std::string why;
      EXPECT_TRUE(log.Commit(why)) << why;
      Log::Warning("after it");
      log.Write(LogLevel::Error, "a report written to the file alone");
      EXPECT_EQ(fs::exists(file), loggingStaysOn);
      if (loggingStaysOn) {
        EXPECT_EQ(Read(file),
                  "info: before the boot scene\nwarning: after it\nerror: a report written to the file alone\n");
      }
    }
    Log::SetEnabled(true);
  }
}
