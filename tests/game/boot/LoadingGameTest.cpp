#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/SceneReader.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/boot/LoadingGame.h"
#include "game/boot/ProgressBar.h"
#include "game/core/EventManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Frames of 1/60 s per fake-progress step of 0.05 s, and the number of steps before the real load.
constexpr int kFramesPerStep = 3;
constexpr int kFakeSteps = 33;
constexpr int kLoadFrame = kFramesPerStep * kFakeSteps;  // the frame that starts the background load

float FakeFill(int step) { return 0.05f + 0.02f * static_cast<float>(step); }

class LoadingGameTest : public testing_support::EngineTest {
 protected:
  // Loads the boot scene the way the game starts, and keeps weak handles on its parts.
  void Boot() {
    SceneManager::LoadScene("Loading");
    loader = GameObject::FindObjectOfType<LoadingGame>();
    ASSERT_TRUE(loader);
    GameObject* canvas = GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    Transform* fill = canvas->transform()->Find("Bar/Fill");
    ASSERT_NE(fill, nullptr);
    fillImage = fill->gameObject()->GetComponent<Image>();
    ASSERT_TRUE(fillImage);
  }
  float Fill() const { return fillImage->fillAmount(); }
  std::string ActiveScene() const {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->name() : "";
  }

  Ref<LoadingGame> loader;
  Ref<Image> fillImage;
};

TEST_F(LoadingGameTest, BootSceneComesFromContentWithItsBarWired) {
  Boot();
  EXPECT_EQ(ActiveScene(), "Loading");
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(loader->sceneMain, "Drumlin");
  EXPECT_EQ(loader->sceneLoad, "Loading");
  ASSERT_TRUE(loader->slideBar);
  EXPECT_EQ(loader->slideBar->gameObject()->name(), "Bar");
  EXPECT_EQ(loader->slideBar->image.Get(), fillImage.Get());
  // The first fake step runs as soon as the loader is enabled.
  EXPECT_TRUE(loader->sceneLoading);
  EXPECT_NEAR(Fill(), FakeFill(1), 1e-5);
}

TEST_F(LoadingGameTest, BarFollowsFakeStepsThenFillsWhileMainSceneLoadsThenSwitches) {
  LogCapture log;
  Boot();
  float last = Fill();
  for (int frame = 1; frame < kLoadFrame; ++frame) {
    Frames(1);
    const int step = frame / kFramesPerStep + 1;
    ASSERT_NEAR(Fill(), FakeFill(step), 1e-5) << "frame " << frame;
    ASSERT_GE(Fill(), last) << "frame " << frame;
    ASSERT_TRUE(loader->sceneLoading) << "frame " << frame;
    last = Fill();
  }
  // 33 steps end at about 0.71 after 1.6 s, and nothing has been loaded yet.
  EXPECT_NEAR(Fill(), 0.71f, 1e-5);
  EXPECT_FALSE(log.ContainsPrefix("Progress :"));
  EXPECT_NEAR(Time::time(), 1.6333, 1e-3);

  // At 1.65 s the background load starts and the bar jumps to full at once.
  Frames(1);
  EXPECT_NEAR(Time::time(), 1.65, 1e-4);
  EXPECT_TRUE(log.Contains("Progress :0"));
  EXPECT_FLOAT_EQ(Fill(), 1.0f);
  EXPECT_EQ(ActiveScene(), "Loading");

  // The load reaches 0.9 at the next frame's start and is held there: the loader, not the engine, lets it
  // activate, so the boot scene stays for this frame.
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Loading");
  EXPECT_EQ(SceneManager::loadedScenes().size(), 1u);
  ASSERT_TRUE(loader);
  EXPECT_TRUE(loader->sceneLoading);
  EXPECT_FLOAT_EQ(Fill(), 1.0f);

  Frames(1);
  EXPECT_EQ(ActiveScene(), "Drumlin");
  EXPECT_EQ(SceneManager::loadedScenes().size(), 1u);
  EXPECT_FALSE(loader) << "the boot scene is replaced";
  EXPECT_EQ(GameObject::Find("LoadingGame"), nullptr);
  EXPECT_EQ(log.Count("Progress :0"), 1);
}

TEST_F(LoadingGameTest, MainSceneObjectsAreFoundByName) {
  Boot();
  ASSERT_TRUE(Engine::RunUntil([] { return SceneManager::GetActiveScene()->name() == "Drumlin"; }, 200));
  Frames(1);
  EXPECT_NE(GameObject::Find("Drumlin"), nullptr);
  GameObject* events = GameObject::Find("EventManager");
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(EventManager::Instance().Get(), events->GetComponent<EventManager>());
  GameObject* audio = GameObject::Find("AudioManager");
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(GameObject::FindObjectOfType<AudioManager>(), audio->GetComponent<AudioManager>());
  EXPECT_FALSE(audio->GetComponent<AudioManager>()->sounds.empty());
}

TEST_F(LoadingGameTest, LoadAlreadyAtHeldPointActivatesWithoutShowingFullBar) {
  SceneManager::Preload("Drumlin");
  Boot();
  float highest = Fill();
  Engine::RunUntil(
      [&] {
        if (fillImage) highest = std::max(highest, Fill());
        return ActiveScene() == "Drumlin";
      },
      kLoadFrame + 10);
  EXPECT_EQ(ActiveScene(), "Drumlin");
  EXPECT_EQ(Time::frameCount(), kLoadFrame + 1) << "activated on the frame after the first check";
  EXPECT_NEAR(highest, 0.71f, 1e-5);
}

// A main scene that takes longer than a frame to read: the bar stays full and the boot scene stays until
// the engine reports the load at its held point.
TEST_F(LoadingGameTest, BarStaysFullUntilSlowLoadReachesHeldPoint) {
  SceneManager::SetDeterministic(false);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool releasedYet = false;
  auto letGo = [&] {
    if (!releasedYet) release.set_value();
    releasedYet = true;
  };
  // The worker must never outlive the test blocked, whatever fails first.
  struct Guard {
    decltype(letGo)& f;
    ~Guard() { f(); }
  } guard{letGo};
  SceneManager::SetReader([released](const std::string& name, const std::function<void(float)>& progress) {
    if (name == "Drumlin") {
      progress(0.5f);
      released.wait();
    }
    return ReadSceneForLoading(name, progress);
  });

  Boot();
  Frames(kLoadFrame + 30);
  EXPECT_EQ(ActiveScene(), "Loading");
  EXPECT_FLOAT_EQ(Fill(), 1.0f);
  ASSERT_TRUE(loader);
  EXPECT_TRUE(loader->sceneLoading);

  letGo();
  EXPECT_TRUE(Engine::RunUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ActiveScene() == "Drumlin";
      },
      5000));
  EXPECT_NE(GameObject::Find("Drumlin"), nullptr);
}

TEST_F(LoadingGameTest, BrokenMainSceneStopsTheBootWithBadContentStatus) {
  LogCapture log;
  SceneManager::SetReader([](const std::string& name, const std::function<void(float)>& progress) {
    if (name == "Drumlin") throw ContentError("scenes/Drumlin.json", "/objects/0", "an object");
    return ReadSceneForLoading(name, progress);
  });
  Boot();
  Frames(kLoadFrame + 10);
  EXPECT_TRUE(log.Contains("Main scene \"Drumlin\" could not be loaded"));
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(Application::exitCode(), 2);
  EXPECT_EQ(ActiveScene(), "Loading");
  ASSERT_TRUE(loader);
  EXPECT_FALSE(loader->sceneLoading);
}

// The flag clears 1 s of real time after the call, even with game time stopped and the object inactive.
TEST_F(LoadingGameTest, DelayLoadCanvasClearsFlagAfterOneRealSecond) {
  auto* go = GameObject::Create("Loader", nullptr, false);
  auto* loading = go->AddComponent<LoadingGame>();
  // Its bar, as the boot scene wires it.
  auto* bar = GameObject::Create("Bar", go->transform())->AddComponent<ProgressBar>();
  bar->image = bar->gameObject()->AddComponent<Image>();
  loading->slideBar = bar;
  go->SetActive(true);
  ASSERT_TRUE(loading->sceneLoading) << "enabling starts the loading routine";
  Time::SetTimeScale(0.0f);

  const int64_t start = Clock::UnbiasedMicros();
  loading->DelayLoadCanvas();
  go->SetActive(false);
  Frames(59);
  EXPECT_TRUE(loading->sceneLoading);
  ASSERT_TRUE(Engine::RunUntil([&] { return !loading->sceneLoading; }, 5));
  EXPECT_NEAR((Clock::UnbiasedMicros() - start) / 1e6, 1.0, 1.5 / 60);
}

TEST_F(LoadingGameTest, LoadSceneWhileLoadingStartsNoSecondLoad) {
  LogCapture log;
  Boot();
  Frames(10);
  const float before = Fill();
  loader->LoadScene();
  EXPECT_FLOAT_EQ(Fill(), before) << "a second routine would restart the bar";
  Frames(kLoadFrame);
  EXPECT_EQ(log.Count("Progress :0"), 1);
  EXPECT_EQ(ActiveScene(), "Drumlin");
}

}  // namespace
