// drumlin: the game. Boots the "Loading" scene, which loads "Drumlin" in the background, and runs
// the frame loop. Headless runs a fixed number of simulated frames and reports what happened.
#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/openal/OpenALAudioDevice.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/device/DesktopUrlOpener.h"
#include "engine/device/Vibrator.h"
#include "engine/overlay/DebugOverlay.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/settings/Settings.h"
#include "engine/window/Haptics.h"
#include "engine/window/Screenshot.h"
#include "engine/window/Window.h"
#include "game/ads/AdsController.h"
#include "game/debug/AutoPlayer.h"
#include "game/debug/ClickScript.h"
#include "game/debug/Replay.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/settings/Vibration.h"
#include "platform/Services.h"
#include "platform/mediation/SimulatedMediationSdk.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitBadInput = 2;
constexpr int kDefaultHeadlessFrames = 600;
// Seeded simulated runs (headless or --fixed-step) start their virtual clocks here (2026-01-01
// 00:00 UTC), so that code reading the time of day repeats too.
constexpr int64_t kSeededClockStart = 1767225600LL * 1000000LL;
// An autoplay run gives up on a level after this many losses in a row, and a headless autoplay run
// after this much game time per level asked for, so a stuck level can never hang a soak or CI run.
constexpr int kAutoplayLossesPerLevel = 5;
constexpr int64_t kAutoplayFramesPerLevel = 180 * 60;
// A billion frames is over six months at 60 frames per second.
constexpr int64_t kMaxFrames = 1'000'000'000;

struct Options {
  bool headless = false;
  bool checkContent = false;
  bool verbose = false;
  bool help = false;
  bool autoplay = false;
  bool fixedStep = false;
  bool overlay = false;
  std::optional<int64_t> frames;
  std::optional<int> levels;
  std::optional<int> startLevel;
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string screenshot;
  std::vector<ScriptedClick> clicks;
  std::string autoplaySkill;
  std::string record;
  std::string replay;
};

constexpr const char* kUsage =
    "usage: drumlin [options]\n"
    "  --headless         run without a window on a simulated clock\n"
    "  --frames N         stop after N frames, at most 1000000000 (headless default: 600)\n"
    "  --seed N           seed for the game's randomness (headless runs repeat exactly)\n"
    "  --autoplay         a bot plays through the normal input path\n"
    "  --levels N         with --autoplay: stop once N levels are won and stored (1 to 9999)\n"
    "  --autoplay-skill S with --autoplay: play as a novice, average or expert person would\n"
    "                     (reaction, touch scatter, tap rate, habit); without it the bot is exact\n"
    "  --record FILE      write a replay of the run to FILE (a simulated run: --headless or --fixed-step)\n"
    "  --replay FILE      play a replay back to the same state, headless or in a window; its own seed,\n"
    "                     level and bot come from the file (data in a scratch folder unless --data-dir)\n"
    "  --level L          start at level L, 1 to 9999 (stored as the player's level)\n"
    "  --data-dir DIR     where the store, analytics and log live\n"
    "                     (default: $XDG_DATA_HOME/drumlin, else ~/.local/share/drumlin)\n"
    "  --check-content    validate every scene, template and resource, then exit\n"
    "  --screenshot FILE  at the end of the run, write the window's last frame to FILE as a PNG\n"
    "                     (exit status 1 when it cannot be written, e.g. no window could open)\n"
    "  --fixed-step       in a window, advance the game 1/60 s per frame however long drawing takes,\n"
    "                     so that --click frames and screenshots repeat\n"
    "  --click X,Y@FRAME  tap at pixel X,Y on frame FRAME (repeatable); X,Y count from the top-left\n"
    "                     corner, y down, as in a screenshot; frames count from 0\n"
    "  --overlay          open the developer overlay at start (development builds; F1 or ` toggles it)\n"
    "  --verbose          print every log line to stderr, not only warnings and errors\n"
    "  --help             show this text\n";

static_assert(UserData::kMaxLevel == 9999 && kMaxFrames == 1'000'000'000, "the usage text names these bounds");

// Bad arguments: one line, then exit status 2.
class UsageError {
 public:
  explicit UsageError(std::string text) : message(std::move(text)) {}
  std::string message;
};

template <class T>
T ParseNumber(std::string_view flag, std::string_view text, T min, T max) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
    throw UsageError(fmt::format("{}: expected a whole number from {} to {}, got \"{}\"", flag, min, max, text));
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
    } else if (arg == "--screenshot") {
      std::string_view file = value();
      if (file.empty()) throw UsageError("--screenshot: expected a file name, got an empty value");
      o.screenshot = file;
    } else if (arg == "--frames") {
      o.frames = ParseNumber<int64_t>(arg, value(), 1, kMaxFrames);
    } else if (arg == "--seed") {
      o.seed = ParseNumber<uint64_t>(arg, value(), 0, UINT64_MAX);
    } else if (arg == "--fixed-step") {
      o.fixedStep = true;
    } else if (arg == "--overlay") {
      o.overlay = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--levels") {
      o.levels = ParseNumber<int>(arg, value(), 1, UserData::kMaxLevel);
    } else if (arg == "--level") {
      o.startLevel = ParseNumber<int>(arg, value(), 1, UserData::kMaxLevel);
    } else if (arg == "--click") {
      std::string error;
      const auto click = ClickScript::Parse(value(), error);
      if (!click) throw UsageError(error);
      o.clicks.push_back(*click);
    } else if (arg == "--autoplay-skill") {
      const std::string_view name = value();
      if (!AutoPlayer::FindSkill(name))
        throw UsageError(fmt::format("--autoplay-skill: expected novice, average or expert, got \"{}\"", name));
      o.autoplaySkill = name;
    } else if (arg == "--record" || arg == "--replay") {
      std::string_view file = value();
      if (file.empty()) throw UsageError(fmt::format("{}: expected a file name, got an empty value", arg));
      (arg == "--record" ? o.record : o.replay) = file;
    } else if (arg == "--data-dir") {
      std::string_view dir = value();
      if (dir.empty()) throw UsageError("--data-dir: expected a folder, got an empty value");
      o.dataDir = dir;
    } else {
      throw UsageError(fmt::format("unknown option \"{}\" (see --help)", arg));
    }
  }
  if (o.levels && !o.autoplay) throw UsageError("--levels: only with --autoplay");
  if (!o.autoplaySkill.empty() && !o.autoplay) throw UsageError("--autoplay-skill: only with --autoplay");
  if (!o.record.empty() && !o.headless && !o.fixedStep)
    throw UsageError("--record: needs a simulated run (--headless, or a window with --fixed-step)");
  if (!o.replay.empty() &&
      (o.autoplay || o.levels || o.startLevel || o.seed || o.frames || !o.clicks.empty() || !o.record.empty()))
    throw UsageError(
        "--replay: the replay brings its own seed, level, bot and frames (no --autoplay, --levels, --level, --seed, "
        "--frames, --click or --record with it)");
  if (!o.screenshot.empty() && o.headless) throw UsageError("--screenshot: needs a window (drop --headless)");
  for (const ScriptedClick& c : o.clicks)
    if (o.frames && c.frame >= *o.frames)
      throw UsageError(
          fmt::format("--click: {},{}@{} comes after the last frame ({} frames run)", c.x, c.y, c.frame, *o.frames));
  return o;
}

fs::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "drumlin";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/drumlin";
  return fs::current_path() / "drumlin-data";
}

// Content that fails while playing (a level record, say) is reported as --check-content reports it:
// the error's line, a closing line, exit status 2; the log file gets the line too.
int ReportBadContent(engine::LogFile& log, const std::string& error) {
  log.Write(engine::LogLevel::Error, error);
  std::fprintf(stderr, "%s\ndrumlin: stopped on bad content (drumlin --check-content checks every file)\n",
               error.c_str());
  return kExitBadInput;
}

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

// Real-time frames for the window: each frame lasts as long as the time since the previous one, and a
// target frame rate waits out the rest of the frame (after vsync, if any, already held the swap).
class FramePacer {
 public:
  void Frame() {
    const auto now = std::chrono::steady_clock::now();
    engine::Engine::Frame(_started ? std::chrono::duration<double>(now - _last).count() : 0.0);
    _started = true;
    _last = now;
    if (const int fps = engine::Application::targetFrameRate(); fps > 0)
      std::this_thread::sleep_until(now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(1.0 / fps)));
  }

 private:
  std::chrono::steady_clock::time_point _last;
  bool _started = false;
};

// A replay's run is the recorded one: its seed, level, bot and frame count, and a window steps it as
// a simulation. Its data goes to a scratch folder unless one is named, so a player's own store is
// never played over.
Options ReplayOptions(Options o, const Replay& replay, std::string& scratch) {
  o.seed = replay.header.seed;
  o.startLevel = replay.header.startLevel;
  o.autoplay = replay.header.autoplay;
  if (replay.header.levels > 0) o.levels = replay.header.levels;
  o.autoplaySkill = replay.header.skill;
  o.frames = std::max<int64_t>(replay.frames, 1);
  o.fixedStep = true;
  if (o.dataDir.empty()) {
    std::string templ = (fs::temp_directory_path() / "drumlin-replay-XXXXXX").string();
    if (mkdtemp(templ.data())) scratch = o.dataDir = templ;
  }
  return o;
}

int Run(const Options& given) {
  std::optional<Replay> replay;
  std::string scratchData;
  if (!given.replay.empty()) {
    std::string error;
    replay = Replay::Read(given.replay, error);
    if (!replay) {
      std::fprintf(stderr, "drumlin: --replay %s\n", error.c_str());
      return kExitBadInput;
    }
    if (!replay->header.skill.empty() && !AutoPlayer::FindSkill(replay->header.skill)) {
      std::fprintf(stderr, "drumlin: --replay %s: the recorded skill \"%s\" is unknown to this game\n",
                   given.replay.c_str(), replay->header.skill.c_str());
      return kExitBadInput;
    }
  }
  const Options o = replay ? ReplayOptions(given, *replay, scratchData) : given;
  struct ScratchRemover {
    const std::string& dir;
    ~ScratchRemover() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  } removeScratch{scratchData};
  const fs::path dataDir = o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir);
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir)) {
    std::fprintf(stderr, "drumlin: --data-dir %s: cannot create the folder (%s)\n", dataDir.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return kExitBadInput;
  }
  // The log file opens once the boot scene is built: a release build's boot scene switches logging off,
  // and then no file is made at all.
  engine::LogFile fileLog;
  fileLog.OpenLater(dataDir / "drumlin.log");
  auto commitLog = [&] {
    if (std::string why; !fileLog.Commit(why))
      std::fprintf(stderr, "drumlin: cannot write %s (%s); logging to stderr only\n", (dataDir / "drumlin.log").c_str(),
                   why.c_str());
  };
  // Outside services' settings; a bad settings file is a warning and the game runs on defaults.
  engine::Settings::Load();
  engine::Application::SetIdentity(engine::Settings::PackageIdentifier(engine::Application::identifier()),
                                   engine::Application::version(), engine::Application::productName());

  bool headless = o.headless;
  // Opened before the engine starts, so that a machine without a display still runs the game headless.
  std::unique_ptr<engine::Window> window;
  if (!headless) {
    std::string why;
    window = engine::Window::Open({}, why);
    if (!window) {
      std::fprintf(stderr, "drumlin: cannot open a window (%s); running headless\n", why.c_str());
      headless = true;
    }
  }

  engine::EngineConfig config;
  config.mode = headless ? engine::RunMode::Headless : engine::RunMode::Window;
  config.fixedStep = o.fixedStep;
  config.seed = o.seed.value_or(1);
  if ((headless || o.fixedStep) && o.seed) config.virtualClockStart = kSeededClockStart;
  engine::Engine::Init(config);
  if (window) {
    if (std::string why; !window->Attach(why)) {
      std::fprintf(stderr, "drumlin: cannot draw in the window (%s); running headless\n", why.c_str());
      engine::Engine::Shutdown();
      window.reset();
      headless = true;
      config.mode = engine::RunMode::Headless;
      if (o.seed) config.virtualClockStart = kSeededClockStart;
      engine::Engine::Init(config);
    }
  }
  // The overlay opens once the main scene offers it (a build without it ignores the wish).
  if (o.overlay) engine::DebugOverlay::SetOpen(true);
  // Headless keeps the built-in null device; a window plays through OpenAL, or a null device when
  // no output opens. The device outlives Engine::Shutdown, which releases the sources' voices.
  std::unique_ptr<engine::AudioDevice> audio;
  if (!headless) {
    audio = engine::CreateWindowAudioDevice();
    engine::AudioDevice::SetCurrent(audio.get());
    engine::DesktopUrlOpener::Install();
    engine::Haptics::Open();
  }
  // The game's vibrations go to the device: an SDL rumble in a window when a haptic device is found,
  // otherwise (and always headless) the "Vibrate {ms} ms" log line.
  Vibration::SetVibrator([](int64_t milliseconds) { engine::Vibrator::Vibrate(milliseconds); });
  engine::KeyValueStore::Open(dataDir);
  platform::OpenServices(dataDir);
  engine::Log::InfoF("drumlin {} starting, data in {}", engine::Application::version(), dataDir.string());
  if (o.startLevel) UserData::SetCurrentLevel(*o.startLevel);
  ReplayRecorder recorder;
  if (!o.record.empty()) {
    ReplayHeader header;
    header.seed = config.seed;
    header.seeded = o.seed.has_value();
    header.startLevel = UserData::CurrentLevel();
    header.autoplay = o.autoplay;
    header.levels = o.levels.value_or(0);
    header.skill = o.autoplaySkill;
    header.personClosedAds = mediation::SimulatedMediationSdk::personClosesAds();
    if (std::string why; !recorder.Start(o.record, header, why)) {
      std::fprintf(stderr, "drumlin: --record %s: cannot write it (%s)\n", o.record.c_str(), why.c_str());
      engine::Engine::Shutdown();
      engine::KeyValueStore::Close();
      return kExitBadInput;
    }
  }
  if (replay) {
    mediation::SimulatedMediationSdk::SetPersonClosesAds(replay->header.personClosedAds);
    replay->Queue();
    if (window) window->SetTakesInput(false);
  }

  const auto machineStart = std::chrono::steady_clock::now();
  AutoPlayer* bot = nullptr;
  int64_t ran = 0;  // frames run, for the replay
  int lossesInARow = 0;
  bool overlayChecked = false;
  int status = 0;
  // Clicks are checked against the screen the run actually has (the window's drawable, or the default).
  if (std::string why; !ClickScript::Queue(o.clicks, why)) {
    std::fprintf(stderr, "drumlin: %s\n", why.c_str());
    status = kExitBadInput;
  }
  try {
    if (status == 0) engine::SceneManager::LoadScene("Loading");
    commitLog();
    // Autoplay runs until its levels are won; otherwise the frame count (or the default) ends the run.
    // A window runs until it is closed unless a frame count is given.
    const int64_t frames = o.frames.value_or(window       ? INT64_MAX
                                             : o.autoplay ? kAutoplayFramesPerLevel * o.levels.value_or(1)
                                                          : kDefaultHeadlessFrames);
    FramePacer pacer;
    for (int64_t f = 0; status == 0 && f < frames && !engine::Application::quitRequested(); ++f) {
      if (window && !o.fixedStep)
        pacer.Frame();
      else
        engine::Engine::RunFrames(1);
      ++ran;
      if (std::string error = engine::SceneManager::TakeLoadError(); !error.empty()) {
        status = ReportBadContent(fileLog, error);
        break;
      }
      if (o.autoplay && !bot && Manager::Instance) {
        bot = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        // In a replay the recorded touches play; the bot only watches, for the summary's counts.
        bot->drives = !replay;
        if (const AutoPlayer::Skill* skill = AutoPlayer::FindSkill(o.autoplaySkill)) bot->SetSkill(*skill, config.seed);
        bot->onLevelFinished = [&](int level, bool won, double seconds) {
          std::printf("level %d: %s after %.2f s (shots %lld, pops %lld)\n", level, won ? "won" : "lost", seconds,
                      static_cast<long long>(bot->stats().shots), static_cast<long long>(bot->stats().pops));
          std::fflush(stdout);
          lossesInARow = won ? 0 : lossesInARow + 1;
        };
      }
      if (o.overlay && !overlayChecked && Manager::Instance) {
        overlayChecked = true;
        if (!engine::DebugOverlay::isAvailable())
          std::fprintf(stderr, "drumlin: --overlay: this build's main scene has no developer overlay\n");
      }
      // Once the last win is stored, so that the next start does not replay a level already won.
      if (bot && o.levels && bot->FinishedLevels(*o.levels)) break;
      if (bot && lossesInARow >= kAutoplayLossesPerLevel) {
        std::printf("autoplay: giving up after %d losses in a row\n", lossesInARow);
        break;
      }
    }
  } catch (const engine::ContentError& e) {
    commitLog();
    status = ReportBadContent(fileLog, e.what());
  }
  commitLog();
  if (!o.record.empty() && status == 0) {
    if (std::string why; !recorder.Finish(ran, why)) {
      std::fprintf(stderr, "drumlin: --record %s: not written (%s)\n", o.record.c_str(), why.c_str());
      status = 1;
    }
  }

  if (status == 0) {
    const double machineSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - machineStart).count();
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    if (bot) {
      const auto& st = bot->stats();
      const AdsController::RunStats& ads = AdsController::runStats();
      std::printf(
          "autoplay: levels won %d, lost %d, shots %lld, pops %lld, %lld frames, %.2f s simulated; bosses met: %s; "
          "player %d%s; ads: interstitials %d/%d, rewarded %d/%d, banner %s\n",
          st.levelsWon, st.levelsLost, static_cast<long long>(st.shots), static_cast<long long>(st.pops),
          static_cast<long long>(engine::Time::frameCount()), engine::Time::time(), st.BossSummary().c_str(),
          BrindlePlayerPrefs::PlayerId(), BrindlePlayerPrefs::PlayerId() == -1 ? " (offline)" : "",
          ads.interstitialsShown, ads.interstitialsRequested, ads.rewardedEarned, ads.rewardedRequested,
          ads.bannerShown ? "shown" : "none");
    } else {
      std::printf("drumlin: ran %lld frames (%.2f s of game time) %s; active scene \"%s\" with %zu objects\n",
                  static_cast<long long>(engine::Time::frameCount()), engine::Time::time(),
                  window ? "in a window" : "headless", active ? active->name().c_str() : "",
                  active ? active->objectCount() : size_t{0});
    }
    std::printf("machine time %.2f s\n", machineSeconds);
    if (engine::Application::quitRequested()) status = engine::Application::exitCode();
  }
  if (!o.screenshot.empty() && status != kExitBadInput) {
    std::string why;
    if (!window)
      why = fmt::format("{}: not written, there is no window to capture", o.screenshot);
    else if (engine::Screenshot::SaveLastFrame(o.screenshot, why))
      why.clear();
    if (!why.empty()) {
      std::fprintf(stderr, "drumlin: --screenshot %s\n", why.c_str());
      if (status == 0) status = 1;
    }
  }
  engine::Engine::Shutdown();
  // The window's GL context outlives the engine's render system, which drew with it.
  window.reset();
  engine::AudioDevice::SetCurrent(nullptr);
  audio.reset();
  Vibration::SetVibrator(nullptr);
  engine::Haptics::Close();
  platform::CloseServices();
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
  // Nothing runs without content: a game that cannot find it says where it looked, before any window opens.
  try {
    engine::Resources::ContentRoot();
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "drumlin: %s\n", e.what());
    return kExitBadInput;
  }
  if (options.checkContent) return CheckContent();
  return Run(options);
}
