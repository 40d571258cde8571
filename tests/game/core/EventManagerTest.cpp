/*
 * Checks the event bus that lives as a component in the scene and whose events are multicast
 * delegates, raised through its own methods or invoked directly. Components subscribe when they
 * wake or are first enabled and unsubscribe on destruction, while a plain struct supplies handlers
 * that change an event in the middle of a raise; most of them report to a shared log that the
 * tests compare. A second fixture writes JSON scenes into a temporary folder to check what loading
 * does with two buses and with an unknown enum name.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "game/core/BalloonBodyPart.h"
#include "game/core/EventManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> gCalls;
StateRegistrar resetCalls(StateScope::Host, "EventManagerTest calls", [] { gCalls.clear(); });

// Subscribes like an enemy: from creation to destruction, and only reacts to its own balloon.
class BalloonOwner : public Behaviour {
 public:
  int balloonId = 0;
  // Instance() is used unchecked, so a bus has to exist before this component wakes. That is why
  // the order in which objects are created or listed matters in the tests below.
  void Awake() override { EventManager::Instance()->balloonExplode.Add(this, &BalloonOwner::OnExplode); }
  void OnDestroy() override {
    // The bus may already be gone when the whole scene goes down.
    if (EventManager* bus = EventManager::Instance().Get()) bus->balloonExplode.Remove(this, &BalloonOwner::OnExplode);
  }
  // Each explosion reaches every owner on the bus, and the id picks out the one concerned. The
  // part is logged as its number, so HandL on Enemy1 reads "Enemy1:6".
  void OnExplode(int id, BalloonBodyPart part) {
    if (id == balloonId) gCalls.push_back(name() + ":" + std::to_string(static_cast<int>(part)));
  }
};

// Subscribes like the level counter: from its first enable until it is destroyed.
class KillCounter : public Behaviour {
 public:
  int kills = 0;
  bool subscribed = false;
  void OnEnable() override {
    // Without the flag, a disable and enable cycle would add a second registration and each kill
    // would count twice. As there is no OnDisable, a disabled counter stays subscribed.
    if (subscribed) return;
    subscribed = true;
    EventManager::Instance()->EnemyIsKilled.Add(this, &KillCounter::OnKill);
  }
  void OnDestroy() override {
    if (EventManager* bus = EventManager::Instance().Get()) bus->EnemyIsKilled.Remove(this, &KillCounter::OnKill);
  }
  void OnKill() { ++kills; }
};

// An authored listener: which body part it answers to is a content field.
class PartListener : public Behaviour {
 public:
  // Holds unless the content sets the field.
  BalloonBodyPart part = BalloonBodyPart::Head;
  void Awake() override { EventManager::Instance()->balloonExplode.Add(this, &PartListener::OnExplode); }
  void OnDestroy() override {
    if (EventManager* bus = EventManager::Instance().Get()) bus->balloonExplode.Remove(this, &PartListener::OnExplode);
  }
  void OnExplode(int, BalloonBodyPart p) {
    if (p == part) gCalls.push_back(name());
  }
};
// Makes the component loadable from scene files under this name, with "part" given as an enum name
// or a number.
Registrar reg([] { RegisterComponent<PartListener>("TestPartListener").Field("part", &PartListener::part); });

// Handlers that change the event they are called from.
struct Meddler {
  EventManager* bus;
  void RemoveNext() {
    gCalls.push_back("remove");
    bus->BossOnHit.Remove(this, &Meddler::Next);
  }
  void AddNext() {
    gCalls.push_back("add");
    bus->BossOnHit.Add(this, &Meddler::Next);
  }
  void Next() { gCalls.push_back("next"); }
  // Takes itself off the event before raising it again; otherwise the nested raise would call it
  // again and recurse without end.
  void Raise() {
    gCalls.push_back("raise");
    bus->BossOnHit.Remove(this, &Meddler::Raise);
    bus->onBossOnHit();
  }
};

class EventManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    bus = GameObject::Create("EventManager")->AddComponent<EventManager>();
  }
  // Borrowed from the scene: it must not be used once its object is destroyed or the engine is
  // shut down.
  EventManager* bus = nullptr;
};

TEST_F(EventManagerTest, RaisesReachTheirHandlersWithTheirArguments) {
  struct Sink {
    void Hit(int id, bool force) { gCalls.push_back("hit:" + std::to_string(id) + (force ? "+" : "-")); }
    void Gun(const std::string& name, int index) { gCalls.push_back("gun:" + name + std::to_string(index)); }
  } sink;
  bus->onOneEnemyKilled();  // nobody subscribed: nothing happens
  bus->BalloonOnHit.Add(&sink, &Sink::Hit);
  bus->GunOnClick.Add(&sink, &Sink::Gun);
  bus->onOneBalloonHit(42, true);
  bus->OnGunUIClicked("SMG1", 5);
  bus->GunOnClick.Invoke("AK", 1);  // senders may call the event directly
  // "gun:SMG15" is the name "SMG1" followed by the index 5.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"hit:42+", "gun:SMG15", "gun:AK1"}));
}

TEST_F(EventManagerTest, ARaiseRunsOverTheHandlersAsTheyStoodWhenItBegan) {
  Meddler m{bus};
  bus->BossOnHit.Add(&m, &Meddler::RemoveNext);
  bus->BossOnHit.Add(&m, &Meddler::Next);
  bus->onBossOnHit();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"remove", "next"}));  // removed during the raise: still called
  gCalls.clear();
  bus->onBossOnHit();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"remove"}));

  // Empties the event so that AddNext starts out as its only handler.
  bus->BossOnHit.Clear();
  gCalls.clear();
  bus->BossOnHit.Add(&m, &Meddler::AddNext);
  bus->onBossOnHit();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"add"}));  // added during the raise: not yet called
  gCalls.clear();
  bus->onBossOnHit();
  // AddNext appended another Next during this raise too, but only the one from the first raise is
  // called.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"add", "next"}));
}

TEST_F(EventManagerTest, AListEmptiedClearedOrRefilledReadsAndRaisesAsItStands) {
  Meddler m{bus};
  MulticastDelegate<>& event = bus->BossOnHit;
  event.Add(&m, &Meddler::Next);
  event.Add(&m, &Meddler::Next);
  // Equal handlers may be added twice, and a removal takes out one of them, leaving a count of 1.
  event.Remove(&m, &Meddler::Next);
  EXPECT_EQ(event.Count(), 1u);
  event.Remove(&m, &Meddler::Next);
  // A list that was filled and then emptied has to answer like one that was never used, in its
  // queries and when raised.
  EXPECT_TRUE(event.IsEmpty());
  EXPECT_EQ(event.Count(), 0u);
  EXPECT_FALSE(event.Contains(Delegate<>(&m, &Meddler::Next)));
  bus->onBossOnHit();
  EXPECT_TRUE(gCalls.empty());

  // Cleared from inside a raise: that raise still runs to its end, the next finds nobody.
  struct Clearer {
    MulticastDelegate<>* event;
    void Clear() {
      gCalls.push_back("clear");
      event->Clear();
    }
  } clearer{&event};
  event.Add(&clearer, &Clearer::Clear);
  event.Add(&m, &Meddler::Next);
  bus->onBossOnHit();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"clear", "next"}));
  EXPECT_TRUE(event.IsEmpty());
  // Adding after a clear starts a new list: Clearer does not come back, so only "next" is logged.
  event.Add(&m, &Meddler::Next);
  gCalls.clear();
  bus->onBossOnHit();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"next"}));
}

TEST_F(EventManagerTest, ANestedRaiseSeesTheListAfterTheChange) {
  Meddler m{bus};
  bus->BossOnHit.Add(&m, &Meddler::Raise);
  bus->BossOnHit.Add(&m, &Meddler::Next);
  bus->onBossOnHit();
  // The outer raise holds Raise and Next. Raise removes itself and raises again over Next alone,
  // giving the first "next"; the outer raise then reaches its own Next, giving the second.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"raise", "next", "next"}));
}

TEST_F(EventManagerTest, SubscribersLeaveTheBusWhenDestroyed) {
  GameObject* level = GameObject::Create("Level");
  auto* counter = level->AddComponent<KillCounter>();
  std::vector<BalloonOwner*> owners;
  for (int i = 0; i < 3; ++i) {
    GameObject* enemy = GameObject::Create("Enemy" + std::to_string(i), level->transform());
    owners.push_back(enemy->AddComponent<BalloonOwner>());
    // The id can be set after the component has subscribed, because it is read only when an
    // explosion arrives.
    owners.back()->balloonId = 100 + i;
  }
  EXPECT_EQ(bus->balloonExplode.Count(), 3u);
  bus->onOneBalloonExplode(101, BalloonBodyPart::HandL);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Enemy1:6"}));

  counter->SetEnabled(false);  // subscribed until destroyed, not until disabled
  counter->SetEnabled(true);
  bus->onOneEnemyKilled();
  EXPECT_EQ(counter->kills, 1);
  EXPECT_EQ(bus->EnemyIsKilled.Count(), 1u);

  Object::Destroy(owners[0]->gameObject());
  Frames(1);
  EXPECT_EQ(bus->balloonExplode.Count(), 2u);
  Object::Destroy(level);  // its children go with it
  Frames(1);
  EXPECT_TRUE(bus->balloonExplode.IsEmpty());
  EXPECT_TRUE(bus->EnemyIsKilled.IsEmpty());
  gCalls.clear();
  // Id 102 belonged to the third enemy, which went down with the level, so nobody is left to log
  // it.
  bus->onOneBalloonExplode(102, BalloonBodyPart::Head);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(EventManagerTest, UnloadingWithTheBusGoneFirstIsSafe) {
  // Scene unload destroys roots from the last one back: put a fresh bus after the subscriber, so the
  // bus is freed before the subscriber's destroy hook looks for it.
  Object::Destroy(bus->gameObject());
  // Lets the fixture's bus go before another is made, since a second bus beside a living one is
  // not kept.
  Frames(1);
  // Created inactive to take its place ahead of the bus among the roots while putting off Awake,
  // which needs the bus. Activating it below then subscribes it to the new one.
  GameObject* enemy = GameObject::Create("Enemy", nullptr, false);
  enemy->AddComponent<BalloonOwner>();
  auto* later = GameObject::Create("EventManager")->AddComponent<EventManager>();
  enemy->SetActive(true);
  ASSERT_EQ(EventManager::Instance().Get(), later);
  EXPECT_EQ(later->balloonExplode.Count(), 1u);
  // Unloading frees the bus first, so the enemy's OnDestroy finds a null instance and has to skip
  // the removal.
  engine::Engine::Shutdown();
  EXPECT_FALSE(EventManager::Instance());
  engine::Engine::Init({});
}

TEST_F(EventManagerTest, RegisteredForContent) {
  const TypeInfo* info = Registry::Find("EventManager");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->kind, TypeKind::Component);
  GameObject* go = GameObject::Create("FromContent");
  // Builds the component from the factory and hooks stored in the registry; the cast proves that
  // the factory makes the right type.
  Component* c = go->AddComponentInstance(info->createComponent(), info->hooks, info->name.c_str());
  EXPECT_NE(dynamic_cast<EventManager*>(c), nullptr);

  const EnumInfo* parts = Registry::FindEnum(typeid(BalloonBodyPart));
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->name, "BalloonBodyPart");
  ASSERT_EQ(parts->values.size(), 15u);
  const char* names[] = {"Head", "Body",    "TopArmL", "TopArmR", "MidArmL", "MidArmR", "HandL", "HandR",
                         "Hip",  "TopLegL", "TopLegR", "MidLegL", "MidLegR", "FootL",   "FootR"};
  // Pins the numbers as well as the names: values run from 0 to 14 in this order. Content may
  // store a part as a number, so a name inserted in the middle would shift the meaning of such
  // scenes.
  for (int i = 0; i < 15; ++i) {
    ASSERT_NE(parts->NameOf(i), nullptr);
    EXPECT_EQ(*parts->NameOf(i), names[i]);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Scenes written to a content folder of the test's own.
class EventManagerSceneTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and it
    // creates the folder under the resulting unique name.
    std::string templ = (fs::temp_directory_path() / "drumlin-buses-XXXXXX").string();
    _root = mkdtemp(templ.data());
    fs::create_directories(_root / "scenes");
    Resources::SetContentRoot(_root);
  }
  void TearDown() override {
    // The engine is torn down before its content folder is deleted. The error_code overload keeps
    // a failed deletion from throwing out of the teardown.
    EngineTest::TearDown();
    std::error_code ec;
    fs::remove_all(_root, ec);
  }
  void WriteScene(const std::string& name, const std::string& json) {
    // The temporary stream closes at the end of the statement, so the scene is fully written
    // before it is loaded.
    std::ofstream(_root / "scenes" / (name + ".json")) << json;
  }

 private:
  fs::path _root;
};

TEST_F(EventManagerSceneTest, ASceneWithTwoBusesKeepsTheFirst) {
  // Bus1 comes first so that the listeners find it as they wake. One part is given by name and the
  // other as 6, which is HandL.
  WriteScene("Buses", R"({"type": "Scene", "objects": [
    {"name": "Bus1", "components": [{"type": "EventManager"}]},
    {"name": "Legs", "components": [{"type": "TestPartListener", "part": "MidLegR"}]},
    {"name": "Hands", "components": [{"type": "TestPartListener", "part": 6}]},
    {"name": "Bus2", "components": [{"type": "EventManager"}]}
  ]})");
  Scene& scene = SceneManager::LoadScene("Buses");
  ASSERT_TRUE(EventManager::Instance());
  EXPECT_EQ(EventManager::Instance()->name(), "Bus1");
  Frames(1);
  // Four roots were written and three remain: the second bus goes together with its object.
  EXPECT_EQ(scene.roots().size(), 3u);
  EventManager::Instance()->onOneBalloonExplode(1, BalloonBodyPart::MidLegR);
  EventManager::Instance()->onOneBalloonExplode(2, BalloonBodyPart::HandL);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Legs", "Hands"}));
}

TEST_F(EventManagerSceneTest, AnUnknownBodyPartIsAContentError) {
  WriteScene("BadPart", R"({"type": "Scene", "objects": [
    {"name": "Bus", "components": [{"type": "EventManager"}]},
    {"name": "Knee", "components": [{"type": "TestPartListener", "part": "Knee"}]}
  ]})");
  try {
    SceneManager::LoadScene("BadPart");
    FAIL() << "loaded";
  } catch (const ContentError& e) {
    // The pointer counts from zero, so it leads to the second object, its first component and the
    // field at fault.
    EXPECT_EQ(e.pointer(), "/objects/1/components/0/part");
    EXPECT_NE(e.expected().find("BalloonBodyPart"), std::string::npos) << e.what();
  }
}

}  // namespace
