#pragma once
#include <functional>
#include <string>

namespace engine {

struct StateRegistrar;

// The running application: identity, frame rate target, focus and pause, opening pages.
class Application {
 public:
  static const std::string& identifier() { return _identifier; }  // package identifier
  static const std::string& version() { return _version; }
  static const std::string& productName() { return _productName; }
  static void SetIdentity(std::string identifier, std::string version, std::string productName);

  static int targetFrameRate() { return _targetFrameRate; }
  static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

  static bool isFocused() { return _focused; }
  static bool isPaused() { return _paused; }
  // The platform layer reports focus and pause changes; behaviours hear them through their hooks.
  static void NotifyFocus(bool focused);
  static void NotifyPause(bool paused);

  static bool isHeadless() { return _headless; }
  static void SetHeadless(bool headless) { _headless = headless; }

  // A development build keeps its debug surfaces and its log; a release build (the `release` preset,
  // the game as shipped) drops them. Fixed when the engine is compiled; tests switch it to check what
  // a release build does.
  static bool isDevelopmentBuild() { return _developmentBuild; }
  static void SetDevelopmentBuild(bool development) { _developmentBuild = development; }

  // Opens a page. Headless runs log the address (without user info, query or fragment, see
  // Log::Address); the window build installs the desktop opener.
  static void OpenURL(const std::string& url);
  static void SetUrlOpener(std::function<void(const std::string&)> opener) { _opener = std::move(opener); }

  // Asks the frame loop to stop after the current frame.
  static void Quit(int exitCode = 0);
  static bool quitRequested() { return _quit; }
  static int exitCode() { return _exitCode; }

 private:
  // With ProcessState: the run's frame rate, focus, pause and quit request; and, as the executable
  // installs them, the identity, the run mode, the build kind and the page opener.
  static const StateRegistrar _runReset;
  static const StateRegistrar _hostReset;

  static constexpr const char* kDefaultIdentifier = "com.drumlin.balloonshooter";
  static constexpr const char* kDefaultVersion = "0.1.0";
  static constexpr const char* kDefaultProductName = "Drumlin";
  static inline std::string _identifier = kDefaultIdentifier;
  static inline std::string _version = kDefaultVersion;
  static inline std::string _productName = kDefaultProductName;
  static inline int _targetFrameRate = -1;
  static inline bool _focused = true;
  static inline bool _paused = false;
  static inline bool _headless = true;
  static bool _developmentBuild;  // the compiled kind until a test switches it
  static inline bool _quit = false;
  static inline int _exitCode = 0;
  static inline std::function<void(const std::string&)> _opener;
};

}  // namespace engine
