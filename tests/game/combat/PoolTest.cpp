/*
 * Exercises two kinds of pool that hand out copies of content templates: one looked up through the
 * template, and one that is a component asked directly. Templates are built in memory, and the
 * fixture makes fresh ones for each test. Copies are followed through request, return and reuse,
 * with pointer comparisons telling a reused copy from a new one. Double returns, a destroyed pool
 * and templates lacking the requested component are covered too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "game/combat/ExistObjectPool.h"
#include "game/combat/ObjectPool.h"
#include "game/combat/PooledExistObject.h"
#include "game/combat/PooledObject.h"
#include "game/combat/ReturnToPoolAfterSec.h"
#include "game/gameflow/LevelMap.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The path shows up in content errors: a fault in Test/Bare is reported against
// resources/Test/Bare.json.
std::shared_ptr<Template> MakeTemplate(const std::string& path, Json root) {
  auto t = std::make_shared<Template>();
  t->SetPath(path);
  t->SetRoot(std::move(root));
  return t;
}

class PoolTest : public testing_support::EngineTest {
 protected:
  // A pooled crate, placed off the origin in its template so that "local placement kept" shows.
  std::shared_ptr<Template> crate = MakeTemplate(
      "Test/Crate",
      Json{{"name", "Crate"}, {"position", {1, 2, 3}}, {"components", Json::array({{{"type", "PooledObject"}}})}});
  std::shared_ptr<Template> token = MakeTemplate(
      "Test/Token", Json{{"name", "Token"}, {"components", Json::array({{{"type", "PooledExistObject"}}})}});
};

TEST_F(PoolTest, PreparedCopiesComeOutInCreationOrderThenNewOnes) {
  ObjectPool* pool = PooledObject::InitPool(crate, 3);
  EXPECT_EQ(pool->name(), "Crate Pool");
  ASSERT_EQ(pool->availableObjects.size(), 3u);
  // The pointers are noted now because the queue drains as copies go out, and the creation order
  // is compared afterwards.
  std::vector<PooledObject*> prepared;
  for (auto& r : pool->availableObjects) {
    prepared.push_back(r.Get());
    EXPECT_FALSE(r->gameObject()->activeSelf());
    EXPECT_EQ(r->transform()->parent(), pool->transform());
    EXPECT_EQ(r->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(r->pool.Get(), pool);
  }
  std::vector<PooledObject*> out;
  // Four requests meet three prepared copies: the first three empty the queue in order, and the
  // fourth makes the pool create a copy that has the same pool and parent as the others.
  for (int i = 0; i < 4; ++i) out.push_back(PooledObject::GetPooledInstance<PooledObject>(crate));
  EXPECT_EQ(std::vector<PooledObject*>(out.begin(), out.begin() + 3), prepared);
  EXPECT_TRUE(std::find(prepared.begin(), prepared.end(), out[3]) == prepared.end());
  for (PooledObject* c : out) {
    EXPECT_TRUE(c->gameObject()->activeInHierarchy());
    EXPECT_EQ(c->pool.Get(), pool);
    EXPECT_EQ(c->transform()->parent(), pool->transform());
  }
  EXPECT_EQ(PooledObject::PoolOf(*crate), pool);
  EXPECT_TRUE(pool->availableObjects.empty());
}

TEST_F(PoolTest, ReturnedCopiesAreReusedOldestFirstWithTheirWorldPlacement) {
  auto* a = PooledObject::GetPooledInstance<PooledObject>(crate, Vector3(5, 0, 0));
  auto* b = PooledObject::GetPooledInstance<PooledObject>(crate, Vector3(6, 0, 0));
  ObjectPool* pool = a->pool.Get();
  ASSERT_TRUE(pool);
  EXPECT_EQ(b->pool.Get(), pool);  // the template's own pool serves every request
  GameObject* holder = GameObject::Create("Holder");
  holder->transform()->SetPosition({0, 10, 0});
  // Keeping the world placement under a holder at y 10 turns b's local y into -10. The position
  // check after the return can therefore tell a kept world placement from a kept local one.
  b->transform()->SetParent(holder->transform(), true);

  // b goes back before a, the reverse of their creation, so receiving b first shows that reuse
  // follows the order of return.
  b->ReturnToPool();
  a->ReturnToPool();
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_EQ(b->transform()->parent(), pool->transform());
  EXPECT_EQ(b->transform()->position(), Vector3(6, 0, 0));

  auto* first =
      PooledObject::GetPooledInstance<PooledObject>(crate, Vector3(0, 0, -4), Quaternion::Euler(0, 90, 0), false);
  EXPECT_EQ(first, b);
  EXPECT_FALSE(first->gameObject()->activeSelf());  // enable = false
  EXPECT_EQ(first->transform()->position(), Vector3(0, 0, -4));
  EXPECT_NEAR(first->transform()->eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(PooledObject::GetPooledInstance<PooledObject>(crate), a);
}

TEST_F(PoolTest, ACopyReturnedTwiceIsQueuedTwiceAndNotHandedOutTwice) {
  auto* a = PooledObject::GetPooledInstance<PooledObject>(crate);
  ObjectPool* pool = a->pool.Get();
  // Two returns leave the queue as a, a. The first request takes one entry and activates a, which
  // is how the other entry can be recognised as in use.
  a->ReturnToPool();
  a->ReturnToPool();
  EXPECT_EQ(pool->availableObjects.size(), 2u);
  EXPECT_EQ(PooledObject::GetPooledInstance<PooledObject>(crate), a);
  // The second entry is the same copy, now in use: the pool leaves it and makes a new one.
  auto* second = PooledObject::GetPooledInstance<PooledObject>(crate);
  EXPECT_NE(second, a);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_TRUE(pool->availableObjects.empty());
}

TEST_F(PoolTest, ADestroyedPoolLeavesItsCopiesAloneAndIsReplacedOnTheNextRequest) {
  auto* a = PooledObject::GetPooledInstance<PooledObject>(crate);
  GameObject* holder = GameObject::Create("Holder");
  // Copies are children of their pool, so a is moved out first; otherwise it would be destroyed
  // together with the pool's object.
  a->transform()->SetParent(holder->transform(), true);
  Ref<ObjectPool> old = a->pool;
  // Destruction completes only as the frame runs, so the return is tried twice: once while the
  // pool is still going, and once after the reference has turned false. Neither may hide or move
  // the copy.
  Object::Destroy(old->gameObject());
  a->ReturnToPool();  // the pool is on its way out already
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), holder->transform());
  Frames(1);
  ASSERT_FALSE(old);
  a->ReturnToPool();
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), holder->transform());

  auto* b = PooledObject::GetPooledInstance<PooledObject>(crate);
  ASSERT_TRUE(b->pool);
  EXPECT_NE(b, a);
  EXPECT_EQ(PooledObject::PoolOf(*crate), b->pool.Get());
}

TEST_F(PoolTest, TemplatesOfTheWrongKindAreContentErrors) {
  // Asking for a map from a template whose root is a plain pooled object: the copy goes back first.
  EXPECT_THROW(PooledObject::GetPooledInstance<LevelMap>(crate), ContentError);
  // One queued copy shows that the failed request had already created the pool and a copy, and
  // gave that copy back before throwing.
  ObjectPool* pool = PooledObject::PoolOf(*crate);
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->availableObjects.size(), 1u);

  auto bare = MakeTemplate("Test/Bare", Json{{"name", "Bare"}});
  // Caught by hand so the file and pointer can be read. The pointer names the components entry
  // even though this root has none.
  try {
    PooledObject::GetPooledInstance<PooledObject>(bare);
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "resources/Test/Bare.json");
    EXPECT_EQ(e.pointer(), "/root/components");
  }
}

TEST_F(PoolTest, ReturnToPoolAfterSecSendsTheCopyBackAfterEachShowing) {
  auto popup = MakeTemplate(
      "Test/Popup",
      Json{
          {"name", "Popup"},
          {"components",
           Json::array({{{"type", "PooledObject"}},
                        {{"type", "ReturnToPoolAfterSec"}, {"pooledObject", {{"ref", ""}}}, {"hideDuration", 0.5}}})}});
  // The second round needs the timer to start afresh on a reused copy. A queue of one after both
  // rounds also shows that no second copy was made.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto* c = PooledObject::GetPooledInstance<PooledObject>(popup);
    EXPECT_TRUE(c->gameObject()->activeSelf());
    Frames(29);  // 0.483 s
    EXPECT_TRUE(c->gameObject()->activeSelf());
    // Now 31 frames, or about 0.517 s, have passed, just beyond the 0.5 s duration.
    Frames(2);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(c->pool->availableObjects.size(), 1u);
    Frames(60);  // nothing more while idle
    EXPECT_EQ(c->pool->availableObjects.size(), 1u);
  }
}

TEST_F(PoolTest, ExistPoolTracksTheCopiesThatAreOut) {
  ExistObjectPool* pool = GameObject::Create("Tokens")->AddComponent<ExistObjectPool>();
  auto* a = pool->GetObject<PooledExistObject>(token);
  auto* b = a->GetPooledInstance<PooledExistObject>();  // more of the same sample, from the same pool
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform()->parent(), pool->transform());
  EXPECT_EQ(b->pool.Get(), pool);
  EXPECT_EQ(pool->activeObjects.size(), 2u);

  // Returning a must both queue it and drop it from activeObjects, leaving b as the single entry;
  // the next request then gets a back.
  a->ReturnToPoolAndRemoveFromActiveObject();
  EXPECT_FALSE(a->gameObject()->activeSelf());
  ASSERT_EQ(pool->activeObjects.size(), 1u);
  EXPECT_EQ(pool->activeObjects[0].Get(), b);
  EXPECT_EQ(pool->GetObject<PooledExistObject>(token), a);  // reused, and out again

  // A copy that has moved on to another pool cannot come back here; the reset still ends.
  ExistObjectPool* other = GameObject::Create("Other")->AddComponent<ExistObjectPool>();
  // a and b are both out, so the queue is empty and this is a third, new copy.
  auto* stray = pool->GetObject<PooledExistObject>(token);
  stray->pool = other;
  // Three copies are out. a and b come back here, while stray follows its changed pool field into
  // the other queue, and all three must leave activeObjects for the reset to finish.
  pool->ResetPool();
  EXPECT_TRUE(pool->activeObjects.empty());
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_EQ(other->availableObjects.size(), 1u);

  // The token's root has no LevelMap, and any exception derived from std::exception satisfies this
  // check.
  EXPECT_THROW(pool->GetObject<LevelMap>(token), std::exception);
}

}  // namespace
