/*
 * Checks what Instantiate makes of a Template: placement, references, nested templates, hook order
 * and clean-up after a failure. Templates come from Resources or, for the broken case, from JSON
 * given to SetRoot. A reference is resolved relative to the template that contains it, so two
 * copies never point into each other. Hooks run in two passes, awake for the whole copy and then
 * enable, and an open CreationBatch or an inactive parent puts both off.
 */
#include <gmock/gmock.h>

#include "ContentFixture.h"
#include "engine/core/World.h"

using namespace engine;
using namespace content_test;

namespace {

class TemplateTest : public ContentTest {
 protected:
  // Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
  // that returns one.
  static std::shared_ptr<Template> Load(const char* path) {
    auto t = Resources::Load<Template>(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
  }
  // For values that have gone through rotation or parent transforms, where float rounding rules
  // out exact equality. Values taken straight from the template are compared with ==.
  static void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
  }
};

TEST_F(TemplateTest, InstanceHasTheTemplatesPlacementAndReferencesRelativeToItsRoot) {
  auto enemy = Load("Prefabs/Enemy");
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetLocalPosition({100, 0, 0});
  GameObject* a = Instantiate(*enemy, parent->transform());
  GameObject* b = Instantiate(*enemy);

  ASSERT_EQ(a->transform()->parent(), parent->transform());
  EXPECT_EQ(a->name(), "Enemy");
  EXPECT_EQ(a->tag(), "Enemy");
  EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(a->transform()->localScale(), Vector3(2, 2, 2));
  // The parent adds its offset to the template's local position: 100 + 1 = 101 on x.
  ExpectNear(a->transform()->position(), {101, 2, 3});
  ExpectNear(a->transform()->localRotation() * Vector3::Forward(), {1, 0, 0});

  // Each copy's references lead into that copy.
  for (GameObject* go : {a, b}) {
    auto* p = go->GetComponent<ContentProbe>();
    ASSERT_NE(p, nullptr);
    GameObject* body = go->transform()->Find("Body")->gameObject();
    EXPECT_EQ(p->other.Get(), body);
    EXPECT_EQ(p->otherTransform.Get(), go->transform()->Find("Body/Head"));
    EXPECT_EQ(p->target.Get(), go->GetComponent<ContentTarget>());
    EXPECT_EQ(p->selfObject.Get(), go);
    ASSERT_EQ(p->many.size(), 3u);
    EXPECT_EQ(p->many[0].Get(), body);
    // An empty entry keeps its place in the list, so the reference after it stays at index 2.
    EXPECT_FALSE(p->many[1]);
    EXPECT_EQ(p->many[2].Get(), go->transform()->Find("Body/Head")->gameObject());
    EXPECT_TRUE(p->refsResolvedAtAwake);
    EXPECT_EQ(body->GetComponent<ContentTarget>()->hp, 7);
  }
  // An inactive object of the template stays inactive and asleep.
  GameObject* hidden = a->transform()->Find("Hidden")->gameObject();
  EXPECT_FALSE(hidden->activeSelf());
  // Instantiating two copies has recorded nothing, so the recorder on Hidden has not even had its
  // awake hook yet.
  EXPECT_TRUE(Events().empty());
  hidden->SetActive(true);
  EXPECT_EQ(Events(), (std::vector<std::string>{"awake:Hidden", "enable:Hidden"}));
}

TEST_F(TemplateTest, RequiredWiringResolvesAndOptionalWiringLeftOutStaysEmpty) {
  GameObject* wired = Instantiate(*Load("Prefabs/Wired"));
  auto* w = wired->GetComponent<ContentWired>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->target.Get(), wired->transform()->Find("Target")->gameObject()->GetComponent<ContentTarget>());
  EXPECT_EQ(w->settings, Resources::Load<ContentSettings>("Data/Settings"));
  // Optional fields that are left out become an empty Ref or a null pointer, and the instance is
  // still built.
  EXPECT_FALSE(w->spare);
  EXPECT_EQ(w->prefab, nullptr);
}

TEST_F(TemplateTest, WorldPlacementOverloadPlacesTheInstanceInTheWorld) {
  auto enemy = Load("Prefabs/Enemy");
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetLocalPosition({5, 0, 0});
  parent->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  const Quaternion rot = Quaternion::Euler(0, 0, 45);
  // The position is meant in world space, so the parent's offset and turn have to be undone. From
  // the parent at (5, 0, 0) the target lies at (-4, 2, 3) before its 90 degree turn is taken back,
  // so copying (1, 2, 3) into the local position would put the copy elsewhere.
  GameObject* go = Instantiate(*enemy, Vector3(1, 2, 3), rot, parent->transform());
  EXPECT_EQ(go->transform()->parent(), parent->transform());
  ExpectNear(go->transform()->position(), {1, 2, 3});
  // Comparing a turned vector avoids comparing quaternion components, since q and -q are the same
  // rotation.
  ExpectNear(go->transform()->rotation() * Vector3::Up(), rot * Vector3::Up());
  // This overload replaces position and rotation, but the scale still comes from the template.
  EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(TemplateTest, EveryCreationHookRunsBeforeAnyEnableHook) {
  auto t = Load("Prefabs/Lifecycle");
  GameObject* top = Instantiate(*t);
  // Off is absent from both passes because it is inactive in the template; it gets its hooks
  // below, when it is first activated.
  EXPECT_EQ(Events(), (std::vector<std::string>{"awake:Top", "awake:A", "awake:A", "awake:A1", "awake:B", "enable:Top",
                                                "enable:A", "enable:A", "enable:A1", "enable:B"}));
  Events().clear();
  Frames(1);
  // Start hooks are not part of instantiation; they wait for the next frame and keep the awake
  // order.
  EXPECT_EQ(Events(), (std::vector<std::string>{"start:Top", "start:A", "start:A", "start:A1", "start:B"}));
  Events().clear();
  top->transform()->Find("Off")->gameObject()->SetActive(true);
  EXPECT_EQ(Events(), (std::vector<std::string>{"awake:Off", "enable:Off"}));
}

TEST_F(TemplateTest, InstanceUnderAnInactiveParentWakesWithIt) {
  auto t = Load("Prefabs/Lifecycle");
  GameObject* parent = GameObject::Create("Parent", nullptr, false);
  Instantiate(*t, parent->transform());
  EXPECT_TRUE(Events().empty());
  parent->SetActive(true);
  // Five awake and five enable events. Index 4 is then the last awake and index 5 the first
  // enable, so these two entries pin the border between the passes.
  ASSERT_EQ(Events().size(), 10u);
  EXPECT_EQ(Events()[4], "awake:B");
  EXPECT_EQ(Events()[5], "enable:Top");
}

TEST_F(TemplateTest, NestedTemplatesOverrideAndAppend) {
  auto squad = Load("Prefabs/Squad");
  GameObject* go = Instantiate(*squad);
  ASSERT_EQ(go->transform()->childCount(), 2);
  GameObject* leader = go->transform()->GetChild(0)->gameObject();
  GameObject* plain = go->transform()->GetChild(1)->gameObject();
  EXPECT_EQ(leader->name(), "Leader");
  EXPECT_EQ(plain->name(), "Enemy");
  EXPECT_EQ(leader->tag(), "Enemy");
  // The squad overrides the leader's position only for that copy; the plain one keeps the position
  // from the Enemy template.
  EXPECT_EQ(leader->transform()->localPosition(), Vector3(0, 0, 5));
  EXPECT_EQ(plain->transform()->localPosition(), Vector3(1, 2, 3));
  // The template's children first, then the appended ones.
  ASSERT_EQ(leader->transform()->childCount(), 3);
  EXPECT_EQ(leader->transform()->GetChild(2)->gameObject()->name(), "Flag");

  std::vector<ContentProbe*> probes;
  leader->GetComponents(probes);
  ASSERT_EQ(probes.size(), 2u);
  GameObject* body = leader->transform()->Find("Body")->gameObject();
  // The inner template's reference is relative to its own root; the appended one to the squad's.
  EXPECT_EQ(probes[0]->other.Get(), body);
  EXPECT_EQ(probes[0]->target.Get(), leader->GetComponent<ContentTarget>());
  EXPECT_EQ(probes[1]->other.Get(), body);
  EXPECT_EQ(probes[1]->target.Get(), leader->GetComponent<ContentTarget>());
  EXPECT_EQ(plain->GetComponent<ContentProbe>()->other.Get(), plain->transform()->Find("Body")->gameObject());
}

TEST_F(TemplateTest, FailedInstantiationLeavesNothingAndRunsNoHook) {
  auto t = Load("Prefabs/Lifecycle");
  Scene* scene = SceneManager::GetActiveScene();
  const size_t before = scene->objectCount();

  // A Template made in code is checked as it builds: the second child breaks after the first was made.
  Template broken;
  // The reference itself finds an object, but Fine carries only a ContentRecorder while target
  // needs a ContentTarget. The recorders on Root and Fine would show up in Events() if a hook ran
  // before the failure.
  broken.SetRoot(Json::parse(R"({"name": "Root", "components": [{"type": "ContentRecorder"}],
      "children": [{"name": "Fine", "components": [{"type": "ContentRecorder"}]},
                   {"name": "Bad", "components": [{"type": "ContentProbe", "target": {"ref": "Fine"}}]}]})"));
  try {
    Instantiate(broken);
    // Reached only when nothing was thrown; FAIL then ends the test.
    FAIL() << "no error";
  } catch (const ContentError& e) {
    // A template made in code has no path, so the error names it "template". The pointer counts
    // from zero: children/1 is Bad and components/0 its probe.
    EXPECT_EQ(e.file(), "template");
    EXPECT_EQ(e.pointer(), "/root/children/1/components/0/target");
  }
  // Outside a batch the objects already made are gone as soon as the exception arrives, without
  // waiting for a frame.
  EXPECT_EQ(scene->objectCount(), before);

  // Inside an open creation batch the broken copy waits, inactive, for the next destroy flush.
  {
    // Hooks are held back until this scope closes, which is why the events are counted after the
    // brace. EXPECT_THROW catches the error inside the scope, so the good copy's pending hooks
    // survive it.
    CreationBatch batch;
    Instantiate(*t);
    EXPECT_THROW(Instantiate(broken), ContentError);
  }
  EXPECT_EQ(Events().size(), 10u);  // only the good copy woke
  Frames(1);
  // Counted after a frame, since that is when the broken copy's objects are released; what remains
  // on top of the baseline is the good copy.
  EXPECT_EQ(scene->objectCount(), before + 5);
  EXPECT_EQ(GameObject::Find("Root"), nullptr);
}

}  // namespace
