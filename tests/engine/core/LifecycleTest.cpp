/*
 * Checks when the engine calls a behaviour's hooks as objects are created, activated, disabled and
 * destroyed, and how objects are found and parented. Most tests attach a Recorder, which appends
 * "hook:object" to one shared list, then compare that list with the exact sequence expected.
 * Creation hooks run without a frame, while start and update entries need Frames() to step the
 * engine. Tests that look at one phase clear the list first, so that earlier entries do not count.
 */
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> gEvents;
// The list is a global, so without this reset the events of one test would still be there for the
// next.
StateRegistrar resetEvents(StateScope::Host, "LifecycleTest events", [] { gEvents.clear(); });

// Records every hook with its object's name.
class Recorder : public Behaviour {
 public:
  void Awake() override { gEvents.push_back("awake:" + name()); }
  void OnEnable() override { gEvents.push_back("enable:" + name()); }
  void Start() override { gEvents.push_back("start:" + name()); }
  void Update() override { gEvents.push_back("update:" + name()); }
  void LateUpdate() override { gEvents.push_back("late:" + name()); }
  void OnDisable() override { gEvents.push_back("disable:" + name()); }
  void OnDestroy() override { gEvents.push_back("destroy:" + name()); }
};

// Overrides no hook, so its hook mask is 0.
class Silent : public Behaviour {};

class LifecycleTest : public testing_support::EngineTest {
 protected:
  // Counts the events that begin with the prefix. rfind with position 0 can match at the start
  // only, so "start:" counts "start:A" but not a name that merely contains it.
  static int CountPrefix(const std::string& prefix) {
    int n = 0;
    for (auto& e : gEvents) n += e.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(LifecycleTest, BatchRunsEveryCreationHookBeforeAnyEnableHook) {
  {
    // The hooks wait for the batch to close at the end of this block. Without it A would be
    // enabled before B is even created, as the next test shows for a single object.
    CreationBatch batch;
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    GameObject* b = GameObject::Create("B", a->transform());
    b->AddComponent<Recorder>();
  }
  EXPECT_EQ(gEvents, (std::vector<std::string>{"awake:A", "awake:B", "enable:A", "enable:B"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdate) {
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Recorder>();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"awake:A", "enable:A"}));
  Frames(2);
  EXPECT_EQ(gEvents,
            (std::vector<std::string>{"awake:A", "enable:A", "start:A", "update:A", "late:A", "update:A", "late:A"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveIsCreatedOnFirstActivation) {
  // The last argument creates the object inactive, so adding the component runs no hook, and
  // neither does a frame.
  GameObject* a = GameObject::Create("A", nullptr, false);
  a->AddComponent<Recorder>();
  Frames(1);
  EXPECT_TRUE(gEvents.empty());
  a->SetActive(true);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"awake:A", "enable:A"}));
}

TEST_F(LifecycleTest, SetActivePropagatesToChildrenAndKeepsTheirOwnFlags) {
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C", parent->transform());
  GameObject* off = GameObject::Create("Off", parent->transform(), false);
  child->AddComponent<Recorder>();
  off->AddComponent<Recorder>();
  Frames(1);
  gEvents.clear();

  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  // "Off" was inactive already and never enabled, so it gets no disable hook; only C changes
  // state.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"disable:C"}));
  Frames(1);
  EXPECT_EQ(CountPrefix("update:"), 0);

  gEvents.clear();
  parent->SetActive(true);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"enable:C"}));  // "Off" stays inactive and uncreated
  EXPECT_FALSE(off->activeInHierarchy());
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdateAndStartWaitsForEnable) {
  GameObject* a = GameObject::Create("A");
  auto* r = a->AddComponent<Recorder>();
  // Awake and OnEnable have already run by now; what is held back is Start, which needs an enabled
  // behaviour and a frame.
  r->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(CountPrefix("start:"), 0);
  EXPECT_EQ(CountPrefix("update:"), 0);
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(CountPrefix("start:"), 1);
  EXPECT_EQ(CountPrefix("update:"), 1);
}

TEST_F(LifecycleTest, BehaviourWithoutPerFrameHooksIsNeverCalledPerFrame) {
  for (int i = 0; i < 100; ++i) GameObject::Create("S")->AddComponent<Silent>();
  GameObject::Create("R")->AddComponent<Recorder>();
  Frames(1);
  // The 100 Silent objects add nothing to the list, and the Recorder counts once although it has
  // both Update and LateUpdate.
  EXPECT_EQ(World::Get().updateListSize(), 1u);
  EXPECT_EQ(HookMaskOf<Silent>(), 0u);
  EXPECT_EQ(HookMaskOf<Recorder>() & (kHookUpdate | kHookLateUpdate), kHookUpdate | kHookLateUpdate);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  struct Spawner : Behaviour {
    bool done = false;
    void Update() override {
      // Spawns only once; otherwise the second frame would add another "Late" and its events would
      // mix with those checked below.
      if (done) return;
      done = true;
      GameObject::Create("Late")->AddComponent<Recorder>();
    }
  };
  GameObject::Create("S")->AddComponent<Spawner>();
  Frames(1);
  // Awake and OnEnable run inside AddComponent, in the middle of the frame, but the new behaviour
  // gets neither Start nor Update until the next one.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"awake:Late", "enable:Late"}));
  Frames(1);
  // The list is not cleared between the frames, so entries 0 and 1 are still the awake and enable
  // events.
  EXPECT_EQ(gEvents[2], "start:Late");
  EXPECT_EQ(gEvents[3], "update:Late");
}

TEST_F(LifecycleTest, InstanceIdsAreUniqueAndNeverReused) {
  GameObject* a = GameObject::Create("A");
  // The id is copied here because the object must not be read once it is destroyed.
  const int first = a->GetInstanceID();
  Object::Destroy(a);
  Frames(1);
  GameObject* b = GameObject::Create("B");
  EXPECT_NE(b->GetInstanceID(), first);
  // An object and its own transform draw separate ids.
  EXPECT_NE(b->transform()->GetInstanceID(), b->GetInstanceID());
}

TEST_F(LifecycleTest, FindsByNameTypeAndHierarchyOrder) {
  GameObject* root = GameObject::Create("Root");
  GameObject* c1 = GameObject::Create("C1", root->transform());
  GameObject* c11 = GameObject::Create("C11", c1->transform());
  GameObject* c2 = GameObject::Create("C2", root->transform(), false);
  auto* r1 = c11->AddComponent<Recorder>();
  auto* r2 = c2->AddComponent<Recorder>();
  // Added last on purpose: the searches below must return it first because Root heads the
  // hierarchy, not because of the order of creation.
  auto* r0 = root->AddComponent<Recorder>();

  EXPECT_EQ(GameObject::Find("C11"), c11);
  EXPECT_EQ(GameObject::Find("C2"), nullptr);  // inactive objects are not found
  EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(), r0);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{r0, r1}));
  // Passing true takes in inactive objects, so C2's component joins the result, after the whole C1
  // branch.
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true), (std::vector<Recorder*>{r0, r1, r2}));
  EXPECT_EQ(root->transform()->Find("C1/C11"), c11->transform());
  EXPECT_EQ(c1->transform()->GetSiblingIndex(), 0);
  // An inactive child still holds its place among its siblings.
  EXPECT_EQ(c2->transform()->GetSiblingIndex(), 1);
}

TEST_F(LifecycleTest, SetParentKeepsWorldPlacement) {
  GameObject* parent = GameObject::Create("P");
  // Moved and turned, so that keeping the child's local values unchanged would put it somewhere
  // else in the world and fail the checks below.
  parent->transform()->SetLocalPosition({10, 0, 0});
  parent->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  GameObject* child = GameObject::Create("C");
  child->transform()->SetLocalPosition({1, 2, 3});
  child->transform()->SetParent(parent->transform());
  // The world position is still the (1, 2, 3) the child had as a root object; its local position
  // had to change to make up for the parent.
  Vector3 p = child->transform()->position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_EQ(parent->transform()->childCount(), 1);
}

}  // namespace
