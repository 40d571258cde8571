#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/device/DesktopUrlOpener.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Records every command instead of starting it; children end when the test says so.
struct FakeLauncher {
  std::vector<std::vector<std::string>> commands;
  int spawnResult = 4242;
  std::optional<int> status;  // nullopt: still running
  int reaps = 0;

  DesktopUrlOpener::SpawnFunction Spawn() {
    return [this](const std::vector<std::string>& argv) {
      commands.push_back(argv);
      return spawnResult;
    };
  }
  DesktopUrlOpener::ReapFunction Reap() {
    return [this](int) {
      ++reaps;
      return status;
    };
  }
  DesktopUrlOpener MakeOpener() { return DesktopUrlOpener(Spawn(), Reap()); }
};

int Warnings(const LogCapture& log) {
  int n = 0;
  for (const auto& e : log.entries()) n += e.level == LogLevel::Warning;
  return n;
}

class DesktopUrlOpenerTest : public testing_support::EngineTest {};

TEST_F(DesktopUrlOpenerTest, RefusesEverythingButHttpAndHttpsAddresses) {
  const char* refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com/file",
      "intent://scan/#Intent;scheme=zxing;end",
      "",
      "https://",
      "https:///path",
      "https://:443/",
      "https//example.com",
      "-https://example.com",
      "https://exa mple.com/",
      "https://example.com/\n--help",
      "https://example.com/\"quoted\"",
      "https://example.com/`id`",
      "https://example.com/a\\b",
      "https://example.com/%zz",
      "https://example.com/%4",
      "https://例え.jp/",
  };
  FakeLauncher launcher;
  DesktopUrlOpener opener = launcher.MakeOpener();
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    LogCapture log;
    EXPECT_FALSE(opener.Open(url));
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_TRUE(log.ContainsPrefix("OpenURL: refused \""));
    for (const auto& e : log.entries()) EXPECT_EQ(e.text.find('\n'), std::string::npos) << "one line per refusal";
  }
  EXPECT_TRUE(launcher.commands.empty());
  EXPECT_FALSE(
      DesktopUrlOpener::IsBrowserAddress(std::string(DesktopUrlOpener::kMaximumLength, 'a').insert(0, "https://")));
}

TEST_F(DesktopUrlOpenerTest, TheStorePageIsLoggedAsHavingNoStore) {
  FakeLauncher launcher;
  DesktopUrlOpener opener = launcher.MakeOpener();
  LogCapture log;
  EXPECT_FALSE(opener.Open("market://details?id=com.drumlin.balloonshooter"));
  EXPECT_TRUE(
      log.Contains("OpenURL: no store on this device; not opening market://details?id=com.drumlin.balloonshooter"));
  EXPECT_EQ(Warnings(log), 0);
  EXPECT_TRUE(launcher.commands.empty());
}

TEST_F(DesktopUrlOpenerTest, AnAddressIsOneArgumentOfXdgOpenWithNoShell) {
  const std::string accepted[] = {
      "https://example.com/privacy",
      "HTTP://Example.COM:8080/terms#top",
      "https://user@example.com/a/b?x=1&y=2",
      // Everything a shell would act on stays inside the one argument.
      "https://example.com/search?q=$(reboot)&x='y';z=!*+,()",
      "https://example.com/%E4%BE%8B",
  };
  FakeLauncher launcher;
  DesktopUrlOpener opener = launcher.MakeOpener();
  for (const std::string& url : accepted) {
    SCOPED_TRACE(url);
    LogCapture log;
    EXPECT_TRUE(opener.Open(url));
    ASSERT_FALSE(launcher.commands.empty());
    EXPECT_EQ(launcher.commands.back(), (std::vector<std::string>{"xdg-open", url}));
    EXPECT_EQ(Warnings(log), 0);
  }
  EXPECT_EQ(opener.pendingCount(), std::size(accepted));
}

// Tokens travel in an address's query and fragment, passwords before its host: none reaches the log,
// in a window (the opener) or headless (where the address is only logged). Before, headless logged
// the whole address and the window kept the user and password.
TEST_F(DesktopUrlOpenerTest, SecretsOfAnAddressStayOutOfTheLog) {
  struct Case {
    const char* url;
    const char* shown;  // how the log shows it
  };
  const Case cases[] = {
      {"https://example.com/page?token=SECRET-1", "https://example.com/page..."},
      {"https://example.com/page#access_token=SECRET-2", "https://example.com/page..."},
      {"https://player:SECRET-3@example.com/page", "https://...@example.com/page"},
      {"https://SECRET-4@example.com:8443/a?b=SECRET-5", "https://...@example.com:8443/a..."},
      {"https://example.com/privacy", "https://example.com/privacy"},
  };
  for (const bool window : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(window ? "window: " : "headless: ") + c.url);
      FakeLauncher launcher;
      auto opener = std::make_shared<DesktopUrlOpener>(launcher.Spawn(), launcher.Reap());
      Application::SetUrlOpener([opener](const std::string& url) { opener->Open(url); });
      Application::SetHeadless(!window);
      LogCapture log;
      Application::OpenURL(c.url);
      Application::SetHeadless(true);
      Application::SetUrlOpener(nullptr);
      EXPECT_TRUE(log.Contains(std::string(window ? "OpenURL: opening " : "OpenURL: ") + c.shown));
      for (const auto& e : log.entries()) EXPECT_EQ(e.text.find("SECRET"), std::string::npos) << e.text;
      // The browser still gets the whole address.
      if (window) {
        EXPECT_EQ(launcher.commands.at(0).at(1), c.url);
      }
    }
  }
  // A refused address is shown the same way.
  FakeLauncher launcher;
  DesktopUrlOpener opener = launcher.MakeOpener();
  LogCapture log;
  opener.Open("ftp://user:SECRET-6@example.com/page?token=SECRET-7");
  EXPECT_TRUE(log.ContainsPrefix("OpenURL: refused \"ftp://...@example.com/page...\""));
  for (const auto& e : log.entries()) EXPECT_EQ(e.text.find("SECRET"), std::string::npos) << e.text;
}

TEST_F(DesktopUrlOpenerTest, LaunchersAreCollectedFromTheFrameLoopAndFailuresLogged) {
  FakeLauncher launcher;
  DesktopUrlOpener opener = launcher.MakeOpener();
  LogCapture log;
  ASSERT_TRUE(opener.Open("https://example.com/terms"));
  Frames(60);  // one second: polled, still running
  EXPECT_GT(launcher.reaps, 1);
  EXPECT_EQ(opener.pendingCount(), 1u);

  launcher.status = 4 << 8;  // xdg-open's "the action failed"
  Frames(30);
  EXPECT_EQ(opener.pendingCount(), 0u);
  EXPECT_TRUE(log.Contains("OpenURL: xdg-open could not open https://example.com/terms (exit status 4)"));

  // Nothing is left to poll: the chain stops.
  const int reaps = launcher.reaps;
  Frames(60);
  EXPECT_EQ(launcher.reaps, reaps);

  launcher.spawnResult = -ENOENT;
  EXPECT_FALSE(opener.Open("https://example.com/privacy"));
  EXPECT_TRUE(
      log.Contains("OpenURL: cannot start xdg-open for https://example.com/privacy (No such file or directory)"));
  EXPECT_EQ(opener.pendingCount(), 0u);
}

TEST_F(DesktopUrlOpenerTest, ApplicationOpenUrlGoesThroughTheInstalledOpenerInAWindow) {
  FakeLauncher launcher;
  auto opener = std::make_shared<DesktopUrlOpener>(launcher.Spawn(), launcher.Reap());
  Application::SetUrlOpener([opener](const std::string& url) { opener->Open(url); });
  Application::SetHeadless(false);
  Application::OpenURL("https://example.com/privacy");
  Application::SetHeadless(true);
  Application::OpenURL("https://example.com/terms");  // headless: logged only
  ASSERT_EQ(launcher.commands.size(), 1u);
  EXPECT_EQ(launcher.commands[0][1], "https://example.com/privacy");
}

// The real spawn: arguments reach the program verbatim, nothing of ours leaks into it.
std::optional<int> WaitExit(int pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto status = DesktopUrlOpener::ReapIfDone(pid)) return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

TEST(DesktopUrlOpenerSpawnTest, StartsTheProgramDirectlyWithItsOwnStreamsAndNoInheritedFiles) {
  // Through a shell "$(printf x)" would become "x" and test would succeed.
  int pid = DesktopUrlOpener::SpawnDetached({"test", "$(printf x)", "=", "x"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid), 1);

  const int fd = ::open("/dev/null", O_RDONLY);  // no close-on-exec, as a careless library would open
  ASSERT_GE(fd, 3);
  pid = DesktopUrlOpener::SpawnDetached({"test", "-e", "/proc/self/fd/" + std::to_string(fd)});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid), 1) << "the child must not inherit descriptor " << fd;
  ::close(fd);
  pid = DesktopUrlOpener::SpawnDetached({"test", "-e", "/proc/self/fd/0"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid), 0) << "standard input is there (from /dev/null)";

  EXPECT_EQ(DesktopUrlOpener::SpawnDetached({"drumlin-no-such-program"}), -ENOENT);
  EXPECT_EQ(DesktopUrlOpener::SpawnDetached({}), -EINVAL);
}

}  // namespace
