/*
 * Checks how scene data turns into live objects, and which hooks run at what moment. Loading has
 * two steps: ReadSceneForLoading reads the data into a prepared scene, and Build then creates the
 * objects in a given scene. The tests reach these steps through LoadScene, through LoadSceneAsync
 * or directly. The event list behind Events() records the hooks, so comparing it whole checks both
 * their order and that no extra hook ran.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "ContentFixture.h"
#include "engine/content/SceneReader.h"

using namespace engine;
using namespace content_test;

namespace {

class SceneReaderTest : public ContentTest {};

TEST_F(SceneReaderTest, SceneBuildsItsRootsWithReferencesAcrossTemplateInstances) {
  Scene& scene = SceneManager::LoadScene("Main");
  EXPECT_EQ(SceneManager::GetActiveScene(), &scene);
  ASSERT_EQ(scene.roots().size(), 3u);
  EXPECT_EQ(scene.roots()[0]->gameObject()->name(), "Game");
  EXPECT_EQ(scene.roots()[1]->gameObject()->name(), "Spawned");
  EXPECT_EQ(scene.roots()[2]->gameObject()->name(), "Sleeping");

  GameObject* game = scene.roots()[0]->gameObject();
  GameObject* spawned = scene.roots()[1]->gameObject();
  GameObject* child = game->transform()->Find("Child")->gameObject();
  EXPECT_EQ(child->tag(), "Player");
  EXPECT_EQ(child->transform()->localPosition(), Vector3(0, 1, 0));

  auto* p = game->GetComponent<ContentProbe>();
  EXPECT_EQ(p->other.Get(), child);
  // Find takes a path of child names, here two levels below the spawned root, so a scene object
  // can point deep into a template instance.
  EXPECT_EQ(p->otherTransform.Get(), spawned->transform()->Find("Body/Head"));
  EXPECT_EQ(p->target.Get(), spawned->GetComponent<ContentTarget>());
  EXPECT_FALSE(p->selfObject);
  ASSERT_EQ(p->many.size(), 2u);
  EXPECT_EQ(p->many[0].Get(), game);
  EXPECT_EQ(p->many[1].Get(), scene.roots()[2]->Find("Kid")->gameObject());
  EXPECT_EQ(p->settings, Resources::Load<ContentSettings>("Data/Settings"));
  EXPECT_EQ(p->prefab, Resources::Load<Template>("Prefabs/Enemy"));
  // The field has a base asset type, so only the cast shows that the loader for the real kind was
  // used.
  ASSERT_NE(std::dynamic_pointer_cast<ToneAsset>(p->anyAsset), nullptr);
  EXPECT_TRUE(p->refsResolvedAtAwake);

  // The template instance: overrides from the scene, the template's own parts, then what the scene appends.
  EXPECT_EQ(spawned->tag(), "Enemy");
  EXPECT_EQ(spawned->transform()->localPosition(), Vector3(10, 0, 0));
  EXPECT_EQ(spawned->transform()->localScale(), Vector3(2, 2, 2));
  // Two children come from the template and one from the scene, so the appended child has index 2.
  ASSERT_EQ(spawned->transform()->childCount(), 3);
  EXPECT_EQ(spawned->transform()->GetChild(2)->gameObject()->name(), "Extra");
  std::vector<ContentProbe*> probes;
  spawned->GetComponents(probes);
  ASSERT_EQ(probes.size(), 2u);
  // The two probes resolve in different scopes: the template's own one finds Body inside the
  // instance, the one the scene appends finds an object of the scene.
  EXPECT_EQ(probes[0]->other.Get(), spawned->transform()->Find("Body")->gameObject());
  EXPECT_EQ(probes[1]->other.Get(), game);
  EXPECT_EQ(probes[1]->mood, Mood::Angry);
}

TEST_F(SceneReaderTest, InactiveObjectsInASceneWakeOnFirstActivation) {
  Scene& scene = SceneManager::LoadScene("Main");
  GameObject* sleeping = scene.roots()[2]->gameObject();
  EXPECT_FALSE(sleeping->activeSelf());
  // activeSelf is the object's own flag, so Kid reports true although its inactive parent keeps it
  // asleep.
  EXPECT_TRUE(sleeping->transform()->Find("Kid")->gameObject()->activeSelf());
  EXPECT_TRUE(Events().empty());  // no recorder elsewhere in the scene is active
  Frames(1);
  EXPECT_TRUE(Events().empty());
  sleeping->SetActive(true);
  // Waking a subtree follows the same rule as loading: both awake hooks come before the first
  // enable hook, parent before child.
  EXPECT_EQ(Events(), (std::vector<std::string>{"awake:Sleeping", "awake:Kid", "enable:Sleeping", "enable:Kid"}));
}

TEST_F(SceneReaderTest, EveryCreationHookOfASceneRunsBeforeAnyEnableHook) {
  const std::vector<std::string> awake = {"awake:First", "awake:Top", "awake:A",     "awake:A",
                                          "awake:A1",    "awake:B",   "awake:Second"};
  std::vector<std::string> expected = awake;
  // "awake:" is six characters long, so "awake:A1" becomes "enable:A1" and the enable hooks are
  // expected in the same order as the awake hooks.
  for (const std::string& e : awake) expected.push_back("enable:" + e.substr(6));
  SceneManager::LoadScene("Lifecycle");
  EXPECT_EQ(Events(), expected);

  // Built directly, outside the scene manager's own batch, the order holds across the roots too.
  Events().clear();
  SceneManager::CreateScene("Direct");
  ReadSceneForLoading("Lifecycle", {})->Build(*SceneManager::GetActiveScene());
  EXPECT_EQ(Events(), expected);
}

TEST_F(SceneReaderTest, ReadingReportsProgressUpToOne) {
  std::vector<float> progress;
  auto prepared = ReadSceneForLoading("Main", [&](float p) { progress.push_back(p); });
  ASSERT_NE(prepared, nullptr);
  ASSERT_GE(progress.size(), 4u);  // start, file read, one per root, done
  EXPECT_EQ(progress.front(), 0.0f);
  EXPECT_EQ(progress.back(), 1.0f);
  // Sorted means the value never falls; two equal reports in a row are accepted.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // Reading builds nothing: the objects come with Build, on the main thread.
  EXPECT_EQ(GameObject::Find("Game"), nullptr);
}

TEST_F(SceneReaderTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  auto op = SceneManager::LoadSceneAsync("Async");
  // Set before the first frame runs, because a finished load would otherwise be activated there
  // and nothing could be seen waiting.
  op->SetAllowSceneActivation(false);
  Frames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  // The scene that was active before stays so while the load is held, and no hook of the new one
  // has run.
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Test");
  EXPECT_TRUE(Events().empty());

  op->SetAllowSceneActivation(true);
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Async");
  EXPECT_NE(GameObject::Find("Loaded"), nullptr);
  // Activation comes at the start of the frame, so the first frame also starts it.
  EXPECT_EQ(Events(), (std::vector<std::string>{"awake:Loaded", "enable:Loaded", "start:Loaded"}));
}

TEST_F(SceneReaderTest, AsyncLoadReadsOnAWorkerThread) {
  SceneManager::SetDeterministic(false);
  auto op = SceneManager::LoadSceneAsync("Main");
  // The main thread keeps loading meanwhile; both go through the same cache.
  auto squad = Resources::Load<Template>("Prefabs/Squad");
  // Without deterministic mode the number of frames a load needs is not fixed, so the loop polls.
  // The bound of 2000 rounds with a sleep of 1 ms gives the worker at least 2 s, and a load that
  // never ends fails the test instead of hanging it.
  for (int i = 0; i < 2000 && !op->isDone(); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(op->error(), "");
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main");
  EXPECT_NE(GameObject::Find("Spawned"), nullptr);
  // The asset reached through the loaded scene and the one loaded here must be one instance, even
  // though the scene was read on another thread.
  EXPECT_EQ(GameObject::Find("Game")->GetComponent<ContentProbe>()->settings,
            Resources::Load<ContentSettings>("Data/Settings"));
}

TEST_F(SceneReaderTest, AsyncLoadOfABadSceneEndsWithTheError) {
  auto op = SceneManager::LoadSceneAsync("Bad/WrongKind");
  Frames(1);
  EXPECT_TRUE(op->isDone());
  // The text is made of the file, a JSON pointer and the reason. Indices count from zero: this is
  // the first component of the first object.
  EXPECT_EQ(op->error(), "scenes/Bad/WrongKind.json: /objects/0/components/0/count: expected an integer");
  EXPECT_EQ(SceneManager::TakeLoadError(), op->error());
  // A failed load still counts as done, but it leaves the previous scene active.
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Test");
}

TEST_F(SceneReaderTest, EmptySceneLoads) {
  Scene& scene = SceneManager::LoadScene("Empty");
  EXPECT_EQ(scene.name(), "Empty");
  // A scene without objects is valid content, not an error.
  EXPECT_TRUE(scene.roots().empty());
}

}  // namespace
