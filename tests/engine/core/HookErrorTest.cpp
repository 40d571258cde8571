#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Where a game hook meets bad content (a level record that does not load, say).
enum class Where { Awake, OnEnable, Start, Update, RoutineAtOnce, RoutineAfterWait, Dispatcher };

Where gWhere = Where::Awake;
int gUpdates = 0;

ContentError BadRecord() { return ContentError("resources/_Data/Level1.json", "/Enemy/0", "expected an integer"); }

class Thrower : public Behaviour {
 public:
  void Awake() override {
    if (gWhere == Where::Awake) throw BadRecord();
  }
  void OnEnable() override {
    if (gWhere == Where::OnEnable) throw BadRecord();
    if (gWhere == Where::RoutineAtOnce || gWhere == Where::RoutineAfterWait) routine = StartCoroutine(Run());
    if (gWhere == Where::Dispatcher) {
      MainThreadDispatcher::Post([] { throw BadRecord(); });
      MainThreadDispatcher::Post([] { ++gUpdates; });
    }
  }
  void Start() override {
    if (gWhere == Where::Start) throw BadRecord();
  }
  void Update() override {
    if (gWhere == Where::Update) throw BadRecord();
  }
  Coroutine Run() {
    if (gWhere == Where::RoutineAfterWait) co_await NextFrame();
    throw BadRecord();
  }
  RoutineHandle routine;
};

// Counts its frames: the frame loop goes on around a failed hook.
class Counter : public Behaviour {
 public:
  void Update() override { ++gUpdates; }
};

// A scene whose build adds a Thrower: its hooks run when the scene's creation batch closes.
class ThrowerScene : public PreparedScene {
 public:
  void Build(Scene&) override {
    GameObject::Create("Counter")->AddComponent<Counter>();
    GameObject::Create("Thrower")->AddComponent<Thrower>();
  }
};

class HookErrorTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gUpdates = 0;
    SceneManager::SetReader(
        [](const std::string&, const std::function<void(float)>&) -> std::unique_ptr<PreparedScene> {
          return std::make_unique<ThrowerScene>();
        });
  }
};

// Before, an error of a creation hook left the batch's destructor and ended the process. Every way
// a hook meets bad content now hands the ContentError to whoever drove it: the scene load, or the
// frame that ran it; the engine goes on working afterwards.
TEST_F(HookErrorTest, AContentErrorInAnyHookReachesTheCaller) {
  struct Case {
    const char* name;
    Where where;
    bool fromLoad;  // the load throws; otherwise the first frame does
  };
  const Case cases[] = {
      {"creation hook", Where::Awake, true},
      {"enable hook", Where::OnEnable, true},
      {"routine before its first wait", Where::RoutineAtOnce, true},
      {"start hook", Where::Start, false},
      {"per-frame hook", Where::Update, false},
      {"routine after a wait", Where::RoutineAfterWait, false},
      {"main-thread action", Where::Dispatcher, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gWhere = c.where;
    std::string error;
    try {
      SceneManager::LoadScene("Bad");
      Frames(1);
    } catch (const ContentError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, "resources/_Data/Level1.json: /Enemy/0: expected an integer");
    EXPECT_FALSE(World::Get().inBatch());
    // The loop goes on: the other behaviours update, the failed hook is not run again for nothing.
    gWhere = Where::Awake;
    gUpdates = 0;
    if (!c.fromLoad) {
      for (Thrower* t : GameObject::FindObjectsOfType<Thrower>()) t->SetEnabled(false);
      Frames(2);
      EXPECT_GE(gUpdates, 2);
      if (c.where == Where::RoutineAfterWait) {
        for (Thrower* t : GameObject::FindObjectsOfType<Thrower>()) EXPECT_FALSE(t->routine.isRunning());
      }
    }
    SceneManager::UnloadAll();
    SceneManager::CreateScene("Test");
  }
}

TEST_F(HookErrorTest, ABackgroundLoadHandsTheBuildErrorOn) {
  gWhere = Where::Awake;
  auto op = SceneManager::LoadSceneAsync("Bad");
  Frames(3);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::TakeLoadError(), "resources/_Data/Level1.json: /Enemy/0: expected an integer");
}

// Other errors of a routine stop it and are logged; the frame goes on.
TEST_F(HookErrorTest, AnyOtherRoutineErrorIsLogged) {
  struct Failing : Behaviour {
    Coroutine Run() {
      co_await NextFrame();
      throw std::runtime_error("out of range");
    }
  };
  auto* b = GameObject::Create("F")->AddComponent<Failing>();
  GameObject::Create("C")->AddComponent<Counter>();
  LogCapture log;
  const RoutineHandle h = b->StartCoroutine(b->Run());
  EXPECT_NO_THROW(Frames(2));
  EXPECT_FALSE(h.isRunning());
  EXPECT_TRUE(log.Contains("A routine stopped on an error: out of range"));
  EXPECT_EQ(gUpdates, 2);
}

// A batch left by an error runs its hooks on the way out without throwing again.
TEST_F(HookErrorTest, AnAbandonedBatchNeverThrowsFromItsDestructor) {
  gWhere = Where::Awake;
  LogCapture log;
  try {
    CreationBatch batch;
    GameObject::Create("Thrower")->AddComponent<Thrower>();
    throw std::runtime_error("the build failed");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the build failed");
  }
  EXPECT_FALSE(World::Get().inBatch());
  EXPECT_TRUE(log.Contains("A creation hook failed as its batch was abandoned: " + std::string(BadRecord().what())));
}

}  // namespace
