/*
 * Drives the process-wide event bus with small listeners that append to one shared call log, so a
 * test proves which handlers ran, in what order and with what payload by comparing a vector of
 * strings. Plain structs cover registering, removing and payload types, a struct whose handlers
 * alter the bus covers changes during a post, and components cover enabling, disabling and
 * destruction. The log is emptied by a registered reset and by tests between two posts, so an
 * expected vector holds only the calls since the last clearing.
 */
#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/EventDispatcher.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> gCalls;
// Most tests compare the whole log without clearing it first, so they depend on this reset to drop
// what an earlier test left behind.
StateRegistrar resetCalls(StateScope::Host, "EventDispatcherTest calls", [] { gCalls.clear(); });

// A plain listener: records which object and method ran, with the payload when it has one.
struct Listener {
  std::string id;
  void OnA(const EventParam&) { gCalls.push_back(id + ".A"); }
  void OnB(const EventParam&) { gCalls.push_back(id + ".B"); }
  // The typed handlers cast to the exact type. std::any converts nothing, so a payload of another
  // type throws std::bad_any_cast instead of reading a wrong value.
  void OnBool(const EventParam& p) { gCalls.push_back(id + ":" + (std::any_cast<bool>(p) ? "true" : "false")); }
  void OnInt(const EventParam& p) { gCalls.push_back(id + ":" + std::to_string(std::any_cast<int>(p))); }
  void OnText(const EventParam& p) { gCalls.push_back(id + ":" + std::any_cast<std::string>(p)); }
};

// A component that follows the bus rule: registers while enabled, removes when disabled or destroyed.
class PauseListener : public Behaviour {
 public:
  int calls = 0;
  void OnEnable() override {
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, this, &PauseListener::OnPause);
  }
  // Must name the same object and method as OnEnable, since handlers are matched on both. There is
  // no OnDestroy here: a destroyed component also leaves the bus through this hook.
  void OnDisable() override {
    EventDispatcher::Instance()->RemoveListener(EventID::Pause, this, &PauseListener::OnPause);
  }
  void OnPause(const EventParam&) { ++calls; }
};

// One that forgets to remove its handler.
class CarelessListener : public Behaviour {
 public:
  void Awake() override {
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, this, &CarelessListener::OnPause);
  }
  // Writes to the shared log and touches no member, so a call made after the component is gone
  // would show up in the test.
  void OnPause(const EventParam&) { gCalls.push_back("careless"); }
};

// The cached pointer stays usable across the rebuild only because the instance keeps its address,
// which the first test checks over an engine restart.
class EventDispatcherTest : public testing_support::EngineTest {
 protected:
  // Taken before the fixture's clean process, which rebuilds the instance in place.
  EventDispatcher* bus = EventDispatcher::Instance();
};

TEST_F(EventDispatcherTest, InstanceIsCreatedOnceForTheProcess) {
  EXPECT_EQ(EventDispatcher::Instance(), EventDispatcher::Instance());
  engine::Engine::Shutdown();
  engine::Engine::Init({});
  EXPECT_EQ(EventDispatcher::Instance(), bus);
}

TEST_F(EventDispatcherTest, NoneAndEmptyHandlersAreIgnored) {
  Listener a{"a"};
  bus->RegisterListener(EventID::None, &a, &Listener::OnA);
  // A refused registration must not even create an empty entry, which is why the checks ask for
  // the entry and not for a listener count.
  bus->RegisterListener(EventID::Pause, EventHandler());
  EXPECT_FALSE(bus->HasEntry(EventID::None));
  EXPECT_FALSE(bus->HasEntry(EventID::Pause));
  bus->PostEvent(EventID::None, 1);
  bus->RemoveListener(EventID::None, &a, &Listener::OnA);
  bus->RemoveListener(EventID::WinLevel, &a, &Listener::OnA);  // never registered
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(EventDispatcherTest, HandlersCompareEqualOnlyAsTheSameMethodOnTheSameObject) {
  Listener a{"a"}, b{"b"};
  struct Case {
    const char* what;
    std::vector<EventHandler> add;
    // Left empty in the first case: it matches no registration, so both stay.
    EventHandler remove;
    std::vector<std::string> expected;
  };
  // Order tells which duplicate was removed. From a, b, a, taking out the last a leaves "a.A",
  // "b.A"; taking out the first would leave "b.A", "a.A".
  const std::vector<Case> cases = {
      {"same handler twice is called twice", {{&a, &Listener::OnA}, {&a, &Listener::OnA}}, {}, {"a.A", "a.A"}},
      {"one removal leaves one registration",
       {{&a, &Listener::OnA}, {&a, &Listener::OnA}},
       {&a, &Listener::OnA},
       {"a.A"}},
      {"the last occurrence goes",
       {{&a, &Listener::OnA}, {&b, &Listener::OnA}, {&a, &Listener::OnA}},
       {&a, &Listener::OnA},
       {"a.A", "b.A"}},
      {"same method, other object", {{&a, &Listener::OnA}}, {&b, &Listener::OnA}, {"a.A"}},
      {"other method, same object", {{&a, &Listener::OnA}}, {&a, &Listener::OnB}, {"a.A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one event id, so listeners and log entries from the previous case have to go
    // first.
    bus->ClearAllListener();
    gCalls.clear();
    for (const EventHandler& h : c.add) bus->RegisterListener(EventID::OpenPopup, h);
    bus->RemoveListener(EventID::OpenPopup, c.remove);
    bus->PostEvent(EventID::OpenPopup);
    EXPECT_EQ(gCalls, c.expected);
  }
}

TEST_F(EventDispatcherTest, AnEntryEmptiedByRemovalIsDroppedByTheNextPost) {
  Listener a{"a"};
  bus->RegisterListener(EventID::Mute, &a, &Listener::OnBool);
  bus->RemoveListener(EventID::Mute, &a, &Listener::OnBool);
  // Removing the last handler leaves an empty list under the id, so the entry still exists with a
  // count of 0. The next post finds it empty and drops it.
  EXPECT_TRUE(bus->HasEntry(EventID::Mute));
  EXPECT_EQ(bus->ListenerCount(EventID::Mute), 0u);
  bus->PostEvent(EventID::Mute, true);
  EXPECT_FALSE(bus->HasEntry(EventID::Mute));
  EXPECT_TRUE(gCalls.empty());
  bus->PostEvent(EventID::NextLevel, 3);  // no entry at all
  EXPECT_FALSE(bus->HasEntry(EventID::NextLevel));
}

TEST_F(EventDispatcherTest, PayloadsArriveBoxedWithTheirType) {
  Listener a{"pause"}, b{"gun"}, c{"toast"};
  bus->RegisterListener(EventID::Pause, &a, &Listener::OnBool);
  bus->RegisterListener(EventID::SelectNewGun, &b, &Listener::OnInt);
  bus->RegisterListener(EventID::ShowToast, &c, &Listener::OnText);
  bus->PostEvent(EventID::Pause, true);
  bus->PostEvent(EventID::SelectNewGun, 0);  // index 0 must not turn into a null text
  bus->PostEvent(EventID::SelectNewGun, 7);
  // OnText casts to std::string, so the literal has to be stored as one; a payload kept as a
  // character pointer would throw here.
  bus->PostEvent(EventID::ShowToast, "Video not available");
  bus->PostEvent(EventID::ShowToast, std::string("Reward not available"));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"pause:true", "gun:0", "gun:7", "toast:Video not available",
                                              "toast:Reward not available"}));
}

TEST_F(EventDispatcherTest, AThrowingHandlerStopsThePostAndReachesTheSender) {
  Listener a{"a"}, b{"b"};
  bus->RegisterListener(EventID::Pause, &a, &Listener::OnA);
  bus->RegisterListener(EventID::Pause, &a, &Listener::OnInt);  // reads an int from a bool payload
  bus->RegisterListener(EventID::Pause, &b, &Listener::OnA);
  EXPECT_THROW(bus->PostEvent(EventID::Pause, true), std::bad_any_cast);
  // OnInt throws inside the cast, before it can log, and b comes after it in the list, so just the
  // first handler leaves a trace.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.A"}));
}

// Handlers that change the bus while a post runs: changes take effect from the next post, and a
// nested post (even of the same id) runs over the list as it then stands.
struct Reentrant {
  EventDispatcher* bus;
  Listener* other;
  // Counts the runs of RemoveSelfAndRepost across all nesting levels, not the current nesting.
  int depth = 0;
  void RemoveOther(const EventParam&) {
    gCalls.push_back("remove");
    bus->RemoveListener(EventID::TryGun, other, &Listener::OnA);
  }
  void AddOther(const EventParam&) {
    gCalls.push_back("add");
    bus->RegisterListener(EventID::TryGun, other, &Listener::OnB);
  }
  void RemoveSelfAndRepost(const EventParam&) {
    gCalls.push_back("repost@" + std::to_string(depth));
    bus->RemoveListener(EventID::TryGun, this, &Reentrant::RemoveSelfAndRepost);
    // The bound ends the recursion even if the removal above had no effect: runs 0, 1 and 2 post
    // again, a fourth would not.
    if (depth++ < 3) bus->PostEvent(EventID::TryGun);
  }
  void FloodOtherIds(const EventParam&) {
    gCalls.push_back("flood");
    // Enough new entries to rehash the map under the running post.
    for (int id = 1; id <= 20; ++id) bus->RegisterListener(static_cast<EventID>(id), other, &Listener::OnB);
  }
};

TEST_F(EventDispatcherTest, ChangesDuringAPostTakeEffectFromTheNextPost) {
  Listener other{"o"};
  Reentrant r{bus, &other};
  bus->RegisterListener(EventID::TryGun, &r, &Reentrant::RemoveOther);
  bus->RegisterListener(EventID::TryGun, &other, &Listener::OnA);
  bus->RegisterListener(EventID::TryGun, &r, &Reentrant::AddOther);
  bus->PostEvent(EventID::TryGun);
  // OnA was removed before its turn and still ran, while the OnB added last did not: the post
  // works on the list it started with.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"remove", "o.A", "add"}));
  gCalls.clear();
  bus->PostEvent(EventID::TryGun);
  // The list is now RemoveOther, AddOther, OnB. AddOther appends a second OnB, which again waits,
  // so "o.B" appears once.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"remove", "add", "o.B"}));
}

TEST_F(EventDispatcherTest, NestedPostsSeeTheListAsItThenStands) {
  Listener other{"o"};
  Reentrant r{bus, &other};
  bus->RegisterListener(EventID::TryGun, &r, &Reentrant::RemoveSelfAndRepost);
  bus->RegisterListener(EventID::TryGun, &r, &Reentrant::RemoveSelfAndRepost);
  bus->RegisterListener(EventID::TryGun, &other, &Listener::OnA);
  bus->PostEvent(EventID::TryGun);
  // Outer post: both registrations run (snapshot). The first removes one and reposts: that post sees
  // one registration, which removes the last, and the next nested post finds only "o".
  EXPECT_EQ(gCalls, (std::vector<std::string>{"repost@0", "repost@1", "o.A", "o.A", "repost@2", "o.A", "o.A"}));
  // The four "o.A" calls come from the innermost post, the post made at depth 0, the post made at
  // depth 2 and the outer post, in that order. The third removal found nothing left to take, so
  // only the other listener stays.
  EXPECT_EQ(bus->ListenerCount(EventID::TryGun), 1u);
}

TEST_F(EventDispatcherTest, RegisteringManyIdsDuringAPostIsSafe) {
  Listener other{"o"};
  Reentrant r{bus, &other};
  bus->RegisterListener(EventID::Pause, &r, &Reentrant::FloodOtherIds);
  bus->RegisterListener(EventID::Pause, &other, &Listener::OnA);
  bus->PostEvent(EventID::Pause, false);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"flood", "o.A"}));
  gCalls.clear();
  bus->PostEvent(EventID::Pause, false);
  // Pause is itself among the flooded ids, so the first post left one OnB on it. The OnB added by
  // this second flood is not reached yet.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"flood", "o.A", "o.B"}));
}

TEST_F(EventDispatcherTest, ComponentsStopHearingWhenDisabledOrDestroyed) {
  auto* disabled = GameObject::Create("Disabled")->AddComponent<PauseListener>();
  auto* deactivated = GameObject::Create("Deactivated")->AddComponent<PauseListener>();
  GameObject* doomed = GameObject::Create("Doomed");
  doomed->AddComponent<PauseListener>();
  EXPECT_EQ(bus->ListenerCount(EventID::Pause), 3u);

  // Three ways out of the bus: disabling the component, deactivating its object and destroying its
  // object. The frame that follows lets the destruction take effect before the count is read.
  disabled->SetEnabled(false);
  deactivated->gameObject()->SetActive(false);
  Object::Destroy(doomed);
  Frames(1);
  EXPECT_EQ(bus->ListenerCount(EventID::Pause), 0u);
  bus->PostEvent(EventID::Pause, true);
  EXPECT_EQ(disabled->calls + deactivated->calls, 0);

  disabled->SetEnabled(true);
  bus->PostEvent(EventID::Pause, false);
  // Exactly one call shows that enabling again registered the handler once, with no older
  // registration left over.
  EXPECT_EQ(disabled->calls, 1);
}

TEST_F(EventDispatcherTest, AHandlerLeftByADestroyedComponentIsSkippedWithAnError) {
  GameObject* go = GameObject::Create("Careless");
  go->AddComponent<CarelessListener>();
  bus->PostEvent(EventID::Pause, true);
  Object::Destroy(go);
  Frames(1);
  LogCapture log;
  bus->PostEvent(EventID::Pause, true);
  // The single entry dates from the post made while the component was alive. The second post added
  // nothing and returned normally, so the dead target is reported in the log and not thrown to the
  // sender.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"careless"}));
  EXPECT_TRUE(log.ContainsPrefix("Event handler skipped"));
}

}  // namespace
