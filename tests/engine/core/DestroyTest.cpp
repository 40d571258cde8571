/*
 * Checks when destroyed objects really disappear and which hooks run on the way. Object::Destroy
 * only marks its target; the removal happens at a flush point, of which a frame has one before
 * rendering and one after the end-of-frame routines. Tracked records its hooks in gEvents,
 * Destroyer asks for a destroy from either place in the frame, and RenderProbe notes what still
 * exists in between. Ref variables show the result, because they turn empty once their target is
 * gone.
 */
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> gEvents;
// Several tests compare the whole list, so events left over from another test would fail them;
// this registered callback is what empties it.
StateRegistrar resetEvents(StateScope::Host, "DestroyTest events", [] { gEvents.clear(); });

class Tracked : public Behaviour {
 public:
  // Both hooks read the object's name, so the object must still be intact while they run.
  void OnDisable() override { gEvents.push_back("disable:" + name()); }
  void OnDestroy() override { gEvents.push_back("destroy:" + name()); }
};

// Destroys its target from the chosen point of the frame.
class Destroyer : public Behaviour {
 public:
  Ref<GameObject> target;
  bool fromEndOfFrame = false;
  void Update() override {
    // Once the target is gone the Ref is empty, and later frames do nothing.
    if (!target) return;
    if (fromEndOfFrame) {
      StartCoroutine(DestroyAtEndOfFrame());
    } else {
      Object::Destroy(target.Get());
    }
  }
  Coroutine DestroyAtEndOfFrame() {
    co_await WaitForEndOfFrame();
    // Checked again because the target may have been destroyed while the coroutine was waiting.
    if (target) Object::Destroy(target.Get());
  }
};

// Reads, during render, whether the watched object still exists.
class RenderProbe : public FrameSystem {
 public:
  Ref<GameObject> watched;
  std::vector<bool> aliveAtRender;
  // Adds one entry for each rendered frame, so the index into the list is the frame number within
  // the test.
  void Render() override { aliveAtRender.push_back(static_cast<bool>(watched)); }
};

class DestroyTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The engine gets a pointer to a member of the fixture, so the probe has to live until
    // shutdown has dropped it.
    Engine::AddSystem(&probe);  // Shutdown drops it with the engine's own
  }
  RenderProbe probe;
};

TEST_F(DestroyTest, DestroyFromUpdateTakesEffectBeforeRender) {
  GameObject* victim = GameObject::Create("Victim");
  victim->AddComponent<Tracked>();
  auto* d = GameObject::Create("Destroyer")->AddComponent<Destroyer>();
  d->target = victim;
  probe.watched = victim;
  Frames(1);
  // Exactly one render must have happened, or the entry read next would not belong to the frame of
  // the destroy.
  ASSERT_EQ(probe.aliveAtRender.size(), 1u);
  EXPECT_FALSE(probe.aliveAtRender[0]);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"disable:Victim", "destroy:Victim"}));
}

TEST_F(DestroyTest, DestroyFromEndOfFrameRoutineTakesEffectAtTheSecondFlush) {
  GameObject* victim = GameObject::Create("Victim");
  auto* d = GameObject::Create("Destroyer")->AddComponent<Destroyer>();
  d->target = victim;
  d->fromEndOfFrame = true;
  probe.watched = victim;
  Ref<GameObject> ref = victim;
  Frames(1);
  EXPECT_TRUE(probe.aliveAtRender.at(0));  // still there while the frame renders
  EXPECT_FALSE(ref);                       // gone once the frame has ended
}

TEST_F(DestroyTest, DelayedDestroyWaitsForGameTime) {
  GameObject* victim = GameObject::Create("Victim");
  Ref<GameObject> ref = victim;
  Object::Destroy(victim, 0.5f);
  Frames(25);  // 0.417 s at 60 fps
  // The delay of 0.5 s falls between the two checks, at 25 and at 35 frames in all.
  EXPECT_TRUE(ref);
  Frames(10);  // 0.583 s
  EXPECT_FALSE(ref);
}

TEST_F(DestroyTest, DelayedDestroyFollowsTimeScale) {
  GameObject* victim = GameObject::Create("Victim");
  Ref<GameObject> ref = victim;
  Time::SetTimeScale(0.5f);
  Object::Destroy(victim, 0.5f);
  Frames(40);  // 0.33 s of game time
  // 40 frames are 0.67 s of unscaled time, already past the delay, so a timer that ignored the
  // time scale would fail here.
  EXPECT_TRUE(ref);
  Frames(30);  // 0.58 s of game time
  EXPECT_FALSE(ref);
}

TEST_F(DestroyTest, ChildrenGoWithTheirParentChildrenFirstAndRefsEmpty) {
  GameObject* parent = GameObject::Create("Parent");
  GameObject* child = GameObject::Create("Child", parent->transform());
  GameObject* grandchild = GameObject::Create("Grandchild", child->transform());
  for (GameObject* go : {parent, child, grandchild}) go->AddComponent<Tracked>();
  Ref<GameObject> refChild = child;
  // References to a component and to a transform are watched too, since they must empty together
  // with the object that owns them.
  Ref<Tracked> refComponent = grandchild->GetComponent<Tracked>();
  Ref<Transform> refTransform = grandchild->transform();

  Object::Destroy(parent);
  EXPECT_TRUE(refChild);  // nothing happens before the flush point
  Frames(1);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refComponent);
  EXPECT_FALSE(refTransform);
  EXPECT_EQ(GameObject::Find("Grandchild"), nullptr);
  // Every object leaves the enabled state, then destroyed hooks run children first.
  std::vector<std::string> destroys;
  // rfind with position 0 can match only at the start, which makes it a prefix test. Disable
  // events are left out, so their order is not fixed here.
  for (auto& e : gEvents)
    if (e.rfind("destroy:", 0) == 0) destroys.push_back(e);
  EXPECT_EQ(destroys, (std::vector<std::string>{"destroy:Grandchild", "destroy:Child", "destroy:Parent"}));
  // Three objects with one disable and one destroy event each.
  EXPECT_EQ(gEvents.size(), 6u);
  EXPECT_TRUE(SceneManager::GetActiveScene()->roots().empty());
}

TEST_F(DestroyTest, DestroyingAComponentLeavesItsObject) {
  GameObject* go = GameObject::Create("Holder");
  auto* t = go->AddComponent<Tracked>();
  Ref<Tracked> ref = t;
  Object::Destroy(t);
  Object::Destroy(t);  // twice is harmless
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Tracked>(), nullptr);
  // One pair of events although Destroy was called twice: the second request adds nothing.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"disable:Holder", "destroy:Holder"}));
  EXPECT_NE(GameObject::Find("Holder"), nullptr);
}

TEST_F(DestroyTest, InactiveObjectIsDestroyedWithoutDisableHook) {
  GameObject* go = GameObject::Create("Sleeper");
  go->AddComponent<Tracked>();
  go->SetActive(false);
  // SetActive(false) has just recorded a disable event of its own; it is dropped so that only the
  // destroy is checked.
  gEvents.clear();
  Object::Destroy(go);
  Frames(1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"destroy:Sleeper"}));
}

TEST_F(DestroyTest, EmptyReferenceDereferenceStopsLoudly) {
  Ref<GameObject> ref = GameObject::Create("Gone");
  Object::Destroy(ref.Get());
  Frames(1);
  // EXPECT_DEATH runs the statement in a child process, so the abort does not end the test run,
  // and matches the text against what the child writes to stderr.
  EXPECT_DEATH((void)ref->name(), "empty reference");
}

}  // namespace
