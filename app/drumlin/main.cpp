// drumlin: the game. Boots the "Loading" scene, which loads "Drumlin" in the background, and runs
// the frame loop. Headless runs a fixed number of simulated frames and reports what happened.
#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/content/ContentCheck.h"
#include "engine/core/Application.h"
#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitBadInput = 2;
constexpr int kDefaultHeadlessFrames = 600;

struct Options {
  bool headless = false;
  bool checkContent = false;
  bool verbose = false;
  bool help = false;
  std::optional<int64_t> frames;
  uint64_t seed = 1;
  std::string dataDir;
};

constexpr const char* kUsage =
    "usage: drumlin [options]\n"
    "  --headless         run without a window on a simulated clock\n"
    "  --frames N         stop after N frames (headless default: 600)\n"
    "  --seed N           seed for the game's randomness (headless runs repeat exactly)\n"
    "  --data-dir DIR     where the store, analytics and log live\n"
    "                     (default: $XDG_DATA_HOME/drumlin, else ~/.local/share/drumlin)\n"
    "  --check-content    validate every scene, template and resource, then exit\n"
    "  --verbose          print every log line to stderr, not only warnings and errors\n"
    "  --help             show this text\n";

// Bad arguments: one line, then exit status 2.
class UsageError {
 public:
  explicit UsageError(std::string text) : message(std::move(text)) {}
  std::string message;
};

template <class T>
T ParseNumber(std::string_view flag, std::string_view text, T min) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min)
    throw UsageError(fmt::format("{}: expected a whole number of at least {}, got \"{}\"", flag, min, text));
  return value;
}

Options ParseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) throw UsageError(fmt::format("{}: missing value", arg));
      return argv[++i];
    };
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--check-content") {
      o.checkContent = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--frames") {
      o.frames = ParseNumber<int64_t>(arg, value(), 1);
    } else if (arg == "--seed") {
      o.seed = ParseNumber<uint64_t>(arg, value(), 0);
    } else if (arg == "--data-dir") {
      std::string_view dir = value();
      if (dir.empty()) throw UsageError("--data-dir: expected a folder, got an empty value");
      o.dataDir = dir;
    } else {
      throw UsageError(fmt::format("unknown option \"{}\" (see --help)", arg));
    }
  }
  return o;
}

fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "drumlin";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/drumlin";
  return fs::current_path() / "drumlin-data";
}

// Every log line, with its level, goes to drumlin.log in the data folder.
class FileLog {
 public:
  bool Open(const fs::path& file) {
    _out.open(file, std::ios::app);
    if (!_out) return false;
    _sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
      _out << engine::Log::LevelName(level) << ": " << text << '\n';
      _out.flush();
    });
    return true;
  }
  ~FileLog() {
    if (_sink >= 0) engine::Log::RemoveSink(_sink);
  }

 private:
  std::ofstream _out;
  int _sink = -1;
};

int CheckContent() {
  engine::Engine::Init({});
  const auto errors = engine::CheckAllContent();
  engine::Engine::Shutdown();
  for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!errors.empty()) {
    std::fprintf(stderr, "drumlin: content check failed with %zu error(s)\n", errors.size());
    return kExitBadInput;
  }
  std::printf("drumlin: content OK\n");
  return 0;
}

int Run(const Options& o) {
  const fs::path dataDir = o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir)) {
    std::fprintf(stderr, "drumlin: --data-dir %s: cannot create the folder (%s)\n", dataDir.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return kExitBadInput;
  }
  FileLog fileLog;
  if (!fileLog.Open(dataDir / "drumlin.log"))
    std::fprintf(stderr, "drumlin: cannot write %s; logging to stderr only\n", (dataDir / "drumlin.log").c_str());

  bool headless = o.headless;
  if (!headless) {
    // The window back end is not part of this build yet.
    std::fprintf(stderr, "drumlin: no window back end in this build; running headless\n");
    headless = true;
  }

  engine::EngineConfig config;
  config.mode = headless ? engine::RunMode::Headless : engine::RunMode::Window;
  config.seed = o.seed;
  engine::Engine::Init(config);
  engine::KeyValueStore::Open(dataDir);
  engine::Log::InfoF("drumlin {} starting, data in {}", engine::Application::version(), dataDir.string());

  int status = 0;
  try {
    engine::SceneManager::LoadScene("Loading");
    const int64_t frames = o.frames.value_or(kDefaultHeadlessFrames);
    for (int64_t f = 0; f < frames && !engine::Application::quitRequested(); ++f) {
      engine::Engine::RunFrames(1);
      if (std::string error = engine::SceneManager::TakeLoadError(); !error.empty()) {
        std::fprintf(stderr, "drumlin: %s\n", error.c_str());
        status = kExitBadInput;
        break;
      }
    }
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "drumlin: %s\n", e.what());
    status = kExitBadInput;
  }

  if (status == 0) {
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    std::printf("drumlin: ran %lld frames (%.2f s of game time) headless; active scene \"%s\" with %zu objects\n",
                static_cast<long long>(engine::Time::frameCount()), engine::Time::time(),
                active ? active->name().c_str() : "", active ? active->objectCount() : size_t{0});
    if (engine::Application::quitRequested()) status = engine::Application::exitCode();
  }
  engine::Engine::Shutdown();
  engine::KeyValueStore::Close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = ParseArguments(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "drumlin: %s\n", e.message.c_str());
    return kExitBadInput;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  engine::Log::SetStderrLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
  if (options.checkContent) return CheckContent();
  return Run(options);
}
