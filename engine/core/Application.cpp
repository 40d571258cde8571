/*
 * Keeps process-wide application state in statics and passes focus and pause changes on to the
 * World. Quit only records a request, which the frame loop polls. Two registrars restore the
 * defaults, one for state of a run and one for what the host installs.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/World.h"

namespace engine {

void Application::SetIdentity(std::string identifier, std::string version, std::string productName) {
  _identifier = std::move(identifier);
  _version = std::move(version);
  _productName = std::move(productName);
}

void Application::NotifyFocus(bool focused) {
  if (_focused == focused) return;
  // Stored before the broadcast, so a hook that asks isFocused() gets the new value. Repeated
  // reports of the same state reach no hook.
  _focused = focused;
  World::Get().BroadcastFocus(focused);
}

void Application::NotifyPause(bool paused) {
  if (_paused == paused) return;
  _paused = paused;
  World::Get().BroadcastPause(paused);
}

void Application::OpenURL(const std::string& url) {
  // Headless is the default, so installing an opener is not enough: SetHeadless(false) is needed
  // too.
  if (_opener && !_headless) {
    _opener(url);
    return;
  }
  Log::InfoF("OpenURL: {}", Log::Address(url));
}

void Application::Quit(int exitCode) {
  // A later call replaces the exit code of an earlier one.
  _quit = true;
  _exitCode = exitCode;
}

namespace {
// The release preset defines DRUMLIN_RELEASE_BUILD for the engine's core.
#ifdef DRUMLIN_RELEASE_BUILD
constexpr bool kCompiledDevelopmentBuild = false;
#else
constexpr bool kCompiledDevelopmentBuild = true;
#endif
}  // namespace

bool Application::_developmentBuild = kCompiledDevelopmentBuild;

const StateRegistrar Application::_runReset(StateScope::Run, "Application run", [] {
  _targetFrameRate = -1;
  _focused = true;
  _paused = false;
  _quit = false;
  _exitCode = 0;
});

const StateRegistrar Application::_hostReset(StateScope::Host, "Application host", [] {
  _identifier = kDefaultIdentifier;
  _version = kDefaultVersion;
  _productName = kDefaultProductName;
  _headless = true;
  _developmentBuild = kCompiledDevelopmentBuild;
  _opener = nullptr;
});

}  // namespace engine
