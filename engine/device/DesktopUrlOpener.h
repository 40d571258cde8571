#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens pages in the desktop's browser for Application::OpenURL.
//
// Only http and https addresses open, and only those made of the characters an address may hold;
// anything else is logged and refused. The store page ("market://details?id=...") has no
// counterpart on a desktop: it is logged as such. An address is handed to xdg-open as one
// argument of a direct process spawn, never through a shell, so nothing in it is interpreted.
// The launcher's exit is collected without the main thread ever waiting for it: finished
// launchers are polled a few times a second through the main-thread dispatcher.
class DesktopUrlOpener {
 public:
  // Starts argv[0] (looked up in PATH) with the arguments argv[1..]; answers the child's process
  // id, or a negative errno value when it could not start.
  using SpawnFunction = std::function<int(const std::vector<std::string>& argv)>;
  // Collects a child if it has ended: its wait status, or nullopt while it still runs.
  using ReapFunction = std::function<std::optional<int>(int pid)>;

  static constexpr const char* kLauncher = "xdg-open";
  static constexpr std::string_view kStorePrefix = "market://";
  // Longer addresses are refused: no page of ours needs one, and it keeps the argument sane.
  static constexpr size_t kMaximumLength = 8192;
  static constexpr double kPollSeconds = 0.25;

  DesktopUrlOpener();  // posix_spawnp and a non-blocking waitpid
  DesktopUrlOpener(SpawnFunction spawn, ReapFunction reap);
  ~DesktopUrlOpener();
  DesktopUrlOpener(const DesktopUrlOpener&) = delete;
  DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

  // Answers whether the address went to the launcher.
  bool Open(const std::string& url);
  // Collects launchers that have ended and logs those that failed; never waits.
  void Poll();
  // Launchers started and not yet collected.
  size_t pendingCount() const;

  // An http or https address with a host, of at most kMaximumLength address characters.
  static bool IsBrowserAddress(std::string_view url);
  // The command that opens `url`: {"xdg-open", url}.
  static std::vector<std::string> BrowserCommand(const std::string& url);

  // Installs a process-wide opener with Application::SetUrlOpener (window runs).
  static void Install();

  // The real spawn and reap: the child gets /dev/null for its standard streams and none of our
  // other descriptors, and its own process group, so a Ctrl-C in the game's terminal spares it.
  static int SpawnDetached(const std::vector<std::string>& argv);
  static std::optional<int> ReapIfDone(int pid);

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace engine
