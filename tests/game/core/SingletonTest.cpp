#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "game/core/EventManager.h"
#include "game/core/SceneSingleton.h"
#include "game/core/SingletonObject.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> gHooks;
StateRegistrar resetHooks(StateScope::Host, "SingletonTest hooks", [] { gHooks.clear(); });

class Solo : public SceneSingleton<Solo> {
 public:
  void Update() override { gHooks.push_back("update:" + name()); }

 protected:
  void OnAwake() override { gHooks.push_back("awake:" + name()); }
  void OnStart() override { gHooks.push_back("start:" + name()); }
};

// Another component on a singleton's object, to see that a duplicate takes its whole object along.
class Passenger : public Behaviour {};

class SceneSingletonTest : public testing_support::EngineTest {};

TEST_F(SceneSingletonTest, TheFirstInstanceWinsAndLaterOnesRemoveTheirObject) {
  Solo* first = GameObject::Create("First")->AddComponent<Solo>();
  GameObject* second = GameObject::Create("Second");
  Ref<Passenger> passenger = second->AddComponent<Passenger>();
  second->AddComponent<Solo>();
  EXPECT_EQ(Solo::Instance().Get(), first);
  Frames(1);
  EXPECT_FALSE(passenger);  // the duplicate's object is gone
  EXPECT_EQ(Solo::Instance().Get(), first);
  // The duplicate never came into play: no creation, start or per-frame hook of its own.
  EXPECT_EQ(gHooks, (std::vector<std::string>{"awake:First", "start:First", "update:First"}));
}

TEST_F(SceneSingletonTest, WithinOneCreationBatchTheFirstCreatedWins) {
  {
    CreationBatch batch;
    GameObject::Create("A")->AddComponent<Solo>();
    GameObject::Create("B")->AddComponent<Solo>();
  }
  ASSERT_TRUE(Solo::Instance());
  EXPECT_EQ(Solo::Instance()->name(), "A");
  EXPECT_EQ(gHooks, (std::vector<std::string>{"awake:A", "start:A"}));
}

TEST_F(SceneSingletonTest, OnStartRunsOnlyOnTheFirstEnable) {
  Solo* s = GameObject::Create("S")->AddComponent<Solo>();
  s->SetEnabled(false);
  s->SetEnabled(true);
  s->gameObject()->SetActive(false);
  s->gameObject()->SetActive(true);
  EXPECT_EQ(gHooks, (std::vector<std::string>{"awake:S", "start:S"}));
}

TEST_F(SceneSingletonTest, InstanceIsEmptyOnceDestroyedAndTheNextOneTakesOver) {
  Solo* first = GameObject::Create("First")->AddComponent<Solo>();
  Object::Destroy(first->gameObject());
  EXPECT_TRUE(Solo::Instance());  // still there until the flush
  Frames(1);
  EXPECT_FALSE(Solo::Instance());
  EXPECT_EQ(Solo::Instance().Get(), nullptr);
  Solo* next = GameObject::Create("Next")->AddComponent<Solo>();
  EXPECT_EQ(Solo::Instance().Get(), next);

  // Scene unload clears it too, so nothing dangles into the next test or scene.
  engine::Engine::Shutdown();
  EXPECT_FALSE(Solo::Instance());
  engine::Engine::Init({});
}

TEST_F(SceneSingletonTest, ASecondEventManagerDestroysItsOwnObject) {
  auto* first = GameObject::Create("EventManager")->AddComponent<EventManager>();
  GameObject* second = GameObject::Create("EventManager (2)");
  second->AddComponent<EventManager>();
  Ref<GameObject> secondRef = second;
  Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(EventManager::Instance().Get(), first);
}

// A process-wide singleton of its own, so the test sees its first creation.
std::atomic<int> gCreated{0};
class Counted : public SingletonObject<Counted> {
 public:
  int createdValue = 0;

 protected:
  void OnCreated() override {
    createdValue = ++gCreated;
    // Reaching the instance from its own set-up answers the object being set up.
    seenFromSetup = Instance();
  }

 public:
  Counted* seenFromSetup = nullptr;

 private:
  friend class SingletonObject<Counted>;
  Counted() = default;
};

TEST(SingletonObjectTest, ConcurrentFirstUseCreatesOneInstance) {
  constexpr int kThreads = 8;
  std::vector<Counted*> seen(kThreads, nullptr);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      seen[static_cast<size_t>(i)] = Counted::Instance();
    });
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(gCreated.load(), 1);
  for (Counted* c : seen) EXPECT_EQ(c, seen[0]);
  EXPECT_EQ(seen[0]->createdValue, 1);
  EXPECT_EQ(seen[0]->seenFromSetup, seen[0]);
}

}  // namespace
