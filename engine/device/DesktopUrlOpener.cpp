/*
 * Hands http and https addresses to the desktop's launcher as a child process and collects that
 * child later. Open filters the address, spawns the launcher and records the child in the shared
 * State; a delayed callback on the main-thread dispatcher then polls until no child is left.
 * Spawning and reaping go through two replaceable functions, with SpawnDetached and ReapIfDone as
 * the defaults. Install wires an opener into Application.
 */
#include "engine/device/DesktopUrlOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"

extern char** environ;

namespace engine {

namespace {

// The size test must come first: std::equal takes its length from the prefix alone and would
// otherwise read past a shorter text. The casts matter because std::tolower is undefined for
// negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// The characters RFC 3986 lets an address hold; '%' only as the start of an escape.
bool IsAddressCharacter(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

}  // namespace

// Held by shared_ptr so that delayed polls can refer to it weakly and find out whether the opener
// is gone.
struct DesktopUrlOpener::State {
  SpawnFunction spawn;
  ReapFunction reap;
  struct Child {
    int pid;
    std::string shown;
  };
  std::vector<Child> children;

  void Poll() {
    // A child leaves the list once reap yields a status, whether it succeeded or not; only a
    // non-zero exit or a signal is logged.
    std::erase_if(children, [this](const Child& c) {
      const std::optional<int> status = reap(c.pid);
      if (!status) return false;
      if (WIFEXITED(*status) && WEXITSTATUS(*status) != 0)
        Log::WarningF("OpenURL: {} could not open {} (exit status {})", kLauncher, c.shown, WEXITSTATUS(*status));
      else if (WIFSIGNALED(*status))
        Log::WarningF("OpenURL: {} was stopped by signal {} while opening {}", kLauncher, WTERMSIG(*status), c.shown);
      return true;
    });
  }

  // Polls until every launcher is collected; holds the opener only weakly, so a dropped opener
  // simply ends the chain.
  static void SchedulePoll(std::weak_ptr<State> weak) {
    // The lock lasts for one callback only, so a waiting poll never keeps the state alive.
    MainThreadDispatcher::PostAfter(kPollSeconds, [weak] {
      auto state = weak.lock();
      if (!state) return;
      state->Poll();
      if (!state->children.empty()) SchedulePoll(weak);
    });
  }
};

DesktopUrlOpener::DesktopUrlOpener() : DesktopUrlOpener(&SpawnDetached, &ReapIfDone) {}

DesktopUrlOpener::DesktopUrlOpener(SpawnFunction spawn, ReapFunction reap) : _state(std::make_shared<State>()) {
  _state->spawn = std::move(spawn);
  _state->reap = std::move(reap);
}

// Launchers still running are left to finish on their own; the poll chain ends with the state.
DesktopUrlOpener::~DesktopUrlOpener() = default;

bool DesktopUrlOpener::IsBrowserAddress(std::string_view url) {
  if (url.empty() || url.size() > kMaximumLength) return false;
  size_t rest = 0;
  if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else
    return false;
  for (size_t i = 0; i < url.size(); ++i) {
    if (!IsAddressCharacter(url[i])) return false;
    // An escape needs two hex digits inside the text: "%4" at the very end fails the bounds test
    // before url[i + 2] is read.
    if (url[i] == '%' && (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                          !std::isxdigit(static_cast<unsigned char>(url[i + 2]))))
      return false;
  }
  // The host part ends at the first '/', '?' or '#', or at the end of the text, where npos is cut
  // down to the size.
  const size_t hostEnd = std::min(url.find_first_of("/?#", rest), url.size());
  std::string_view authority = url.substr(rest, hostEnd - rest);
  // User information ends at the last '@'. What remains must start with a host: "me@:80" is cut to
  // ":80" and refused.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return !authority.empty() && authority.front() != ':';
}

std::vector<std::string> DesktopUrlOpener::BrowserCommand(const std::string& url) { return {kLauncher, url}; }

bool DesktopUrlOpener::Open(const std::string& url) {
  _state->Poll();
  // Tested before the general check, so that a store page gets its own message instead of the
  // refusal warning.
  if (StartsWithNoCase(url, kStorePrefix)) {
    Log::InfoF("OpenURL: no store on this device; not opening {}", Log::Address(url));
    return false;
  }
  if (!IsBrowserAddress(url)) {
    Log::WarningF("OpenURL: refused \"{}\": only http and https addresses open on this device", Log::Address(url));
    return false;
  }
  const std::string shown = Log::Address(url);
  const int pid = _state->spawn(BrowserCommand(url));
  // Zero counts as a failure too, but carries no errno value, so it is reported as EINVAL.
  if (pid <= 0) {
    Log::WarningF("OpenURL: cannot start {} for {} ({})", kLauncher, shown, std::strerror(pid < 0 ? -pid : EINVAL));
    return false;
  }
  Log::InfoF("OpenURL: opening {}", shown);
  _state->children.push_back({pid, shown});
  State::SchedulePoll(_state);
  return true;
}

void DesktopUrlOpener::Poll() { _state->Poll(); }

size_t DesktopUrlOpener::pendingCount() const { return _state->children.size(); }

void DesktopUrlOpener::Install() {
  auto opener = std::make_shared<DesktopUrlOpener>();
  // std::function needs a copyable callable and the opener cannot be copied, hence the shared_ptr,
  // which also keeps it alive as long as the callback.
  Application::SetUrlOpener([opener](const std::string& url) { opener->Open(url); });
}

int DesktopUrlOpener::SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return -EINVAL;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // Borrowed pointers: argv must outlive the spawn call. The list ends with a null pointer, as
  // exec expects.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Must follow the open of standard output, since file actions run in the order they were added
  // and this one copies that descriptor.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The store's database, the log file: nothing of ours belongs to the browser.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Signals a network library may have set to be ignored go back to their defaults in the child.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  // Each attribute set above takes effect only if its flag is given here.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno; negated, it cannot be mistaken
  // for a process id.
  return rc == 0 ? static_cast<int>(pid) : -rc;
}

// WNOHANG makes waitpid answer 0 at once while the child runs, which ends in nullopt. With ECHILD
// the result is status 0, which Poll reads as a clean exit, dropping the child without a warning.
std::optional<int> DesktopUrlOpener::ReapIfDone(int pid) {
  int status = 0;
  const pid_t done = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (done == pid) return status;
  // Collected elsewhere (a SIGCHLD handler): nothing is left to wait for.
  if (done < 0 && errno == ECHILD) return 0;
  return std::nullopt;
}

}  // namespace engine
