// The one owner of process-wide state: what Engine::Init and Shutdown put back, what they leave to the
// executable, and the clean process a test gets from ProcessState::ResetAll.
#include "engine/core/ProcessState.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/device/Reachability.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyValueStore.h"
#include "engine/settings/Settings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Statics of this file, registered as any static of the game registers.
int gRunCounter = 0;
std::string gHostName = "start";
// Run scope: put back by both Init and Shutdown. The name below has Host scope, which they leave
// alone and only ResetAll puts back.
StateRegistrar resetRunCounter(StateScope::Run, "ProcessStateTest counter", [] { gRunCounter = 0; });
StateRegistrar resetHostName(StateScope::Host, "ProcessStateTest name", [] { gHostName = "start"; });

// These tests call Init and Shutdown themselves, since those calls are what they examine.
class ProcessStateTest : public testing_support::ProcessTest {};

TEST_F(ProcessStateTest, InitAndShutdownPutRunStateBackAsTheProcessStarted) {
  // Changed before Init to show that Init itself resets run state and does not rely on an earlier
  // Shutdown having done it.
  gRunCounter = 5;
  Time::SetTimeScale(0.5f);
  Engine::Init({});
  EXPECT_EQ(gRunCounter, 0);
  EXPECT_EQ(Time::timeScale(), 1.0f);

  SceneManager::CreateScene("Run");
  // Everything from here to Quit moves a value away from its default, so that each check after
  // Shutdown can tell a reset from a value that was never changed.
  gRunCounter = 7;
  Time::SetTimeScale(0.25f);
  Screen::SetResolution(300, 200);
  Application::SetTargetFrameRate(30);
  // The press has no matching release, so the button is still held when Shutdown runs.
  InputScript().Press(0, {5, 5}).MoveTo(10, {9, 9});
  Engine::RunFrames(2);
  // Without this check the later "button is up" would also pass if the press had never arrived.
  ASSERT_TRUE(Input::GetMouseButton(0));
  Application::Quit(3);
  EXPECT_TRUE(Clock::isVirtual());
  Engine::Shutdown();

  EXPECT_EQ(gRunCounter, 0);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
  EXPECT_EQ(Application::targetFrameRate(), -1);
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(Application::exitCode(), 0);
  EXPECT_EQ(Input::pendingCount(), 0u);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Clock::isVirtual());
}

// Settings, the content folder, the store's file, the audio device, the identity and page opener are
// set up by the executable before Init (or right after it) and must outlive every Init and Shutdown.
TEST_F(ProcessStateTest, TheExecutablesSetUpOutlivesRunsUntilTheProcessIsReset) {
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "drumlin-process-state";
  std::filesystem::create_directories(scratch / "scenes");
  std::filesystem::create_directories(scratch / "resources");
  // Kept before the root is changed, to compare with after the full reset.
  const std::filesystem::path defaultRoot = Resources::ContentRoot();
  NullAudioDevice device;
  bool opened = false;

  gHostName = "set";
  // No such settings file is made here, so the value comes from the second argument. The variable
  // DRUMLIN_PROCESS_STATE_PROBE is read back as "process_state_probe", without its prefix and in
  // lower case.
  Settings::Load(scratch / "no-settings.json", {{"DRUMLIN_PROCESS_STATE_PROBE", "here"}});
  Resources::SetContentRoot(scratch);
  KeyValueStore::Instance().SetInt("probe", 4);
  Application::SetIdentity("org.example.probe", "9.9", "Probe");
  Application::SetUrlOpener([&](const std::string&) { opened = true; });
  Application::SetHeadless(false);
  // The device is a local of this test and is handed over by address, so it must be replaced
  // before the test returns; the reset below does that.
  AudioDevice::SetCurrent(&device);
  Reachability::SetOverride(false);

  // Two rounds, so the second Init starts from whatever the first Shutdown left behind.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Engine::Init({});
    Engine::Shutdown();
    EXPECT_EQ(gHostName, "set");
    EXPECT_EQ(Settings::Get("process_state_probe", "absent"), "here");
    EXPECT_EQ(Resources::ContentRoot(), scratch);
    EXPECT_EQ(KeyValueStore::Instance().GetInt("probe"), 4);
    EXPECT_EQ(Application::identifier(), "org.example.probe");
    EXPECT_EQ(&AudioDevice::Current(), &device);
    EXPECT_FALSE(Reachability::isInternetReachable());
  }
  Application::SetHeadless(false);  // Init set the run mode from its configuration
  Application::OpenURL("https://example.com/");
  EXPECT_TRUE(opened);

  // The full reset covers Host scope too: everything set up above goes back to its starting value.
  ProcessState::ResetAll();
  EXPECT_EQ(gHostName, "start");
  EXPECT_EQ(Settings::Get("process_state_probe", "absent"), "absent");
  EXPECT_EQ(Resources::ContentRoot(), defaultRoot);
  EXPECT_FALSE(KeyValueStore::Instance().HasKey("probe"));
  // The store loses its contents and is no longer tied to a file.
  EXPECT_FALSE(KeyValueStore::Instance().isPersistent());
  EXPECT_EQ(Application::identifier(), "com.drumlin.balloonshooter");
  EXPECT_TRUE(Application::isHeadless());
  EXPECT_NE(&AudioDevice::Current(), &device);
  EXPECT_TRUE(Reachability::isInternetReachable());
  opened = false;
  // The reset made the process headless again. Switching that off repeats the conditions of the
  // first OpenURL, so the only difference left is the missing opener.
  Application::SetHeadless(false);
  Application::OpenURL("https://example.com/");
  EXPECT_FALSE(opened);
  std::filesystem::remove_all(scratch);
}

TEST_F(ProcessStateTest, ResetsAreListedByScope) {
  // The lists hold the resets of other code as well, so the test looks for its own entries and
  // does not compare whole lists.
  const auto run = ProcessState::Registered(StateScope::Run);
  const auto host = ProcessState::Registered(StateScope::Host);
  EXPECT_THAT(run, testing::Contains("ProcessStateTest counter"));
  EXPECT_THAT(host, testing::Contains("ProcessStateTest name"));
  EXPECT_THAT(run, testing::Not(testing::Contains("ProcessStateTest name")));
}

}  // namespace
