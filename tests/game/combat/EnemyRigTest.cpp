/*
 * Checks how an enemy figure is set up, held together, moved and removed. Tests spawn a figure
 * from a template, run frames, then read its tracked balloons, rigidbodies and materials. The
 * fixture's boxPlayer ties several of them together: it is what an enemy aims at and walks toward,
 * and touching it loses the level, which shows in manager->is_reseting_level. Pausing goes through
 * the shared EventDispatcher, so an enemy must also leave its listener list when destroyed. The
 * height-lock test instantiates its figure by hand to change it before Init, and the checker test
 * breaks template data without a live enemy.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "EnemySupport.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/EnemyTemplateChecker.h"
#include "game/combat/FixedPosition.h"
#include "game/combat/NewHeadEnemy.h"
#include "game/core/EventDispatcher.h"

namespace enemy_test {
namespace {

using P = BalloonBodyPart;

// Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
// test: "Cube.001" passes and "BigCube" does not. It picks out the meshes that share the body
// colour.
bool Colored(const std::string& name) {
  return name.rfind("Cube", 0) == 0 || name.rfind("tai_tho", 0) == 0 || name.rfind("Hoa", 0) == 0;
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Order is part of the contract: the part map and the tracked list are compared index by index, so
// both must follow the same sequence.
TEST_F(EnemyTest, BalloonsAreRegisteredInHierarchyOrderAndOwnedByTheirEnemy) {
  const std::vector<P> full = {P::Body,    P::Head,    P::TopArmL, P::MidArmL, P::HandL,
                               P::TopArmR, P::MidArmR, P::HandR,   P::Hip,     P::TopLegL,
                               P::MidLegL, P::FootL,   P::TopLegR, P::MidLegR, P::FootR};
  const std::vector<P> light = {P::Body, P::Head, P::HandL, P::HandR, P::Hip, P::FootL, P::FootR};
  const struct {
    const char* path;
    // A reference, so full and light must stay alive as long as the table does.
    const std::vector<P>& order;
  } cases[] = {{"Enemies/Enemy_Classic", full},
               {"Enemies/Enemy_ClassicLight", light},
               {"Enemies/Enemy_Tall", full},
               {"Enemies/Enemy_Phase2", full}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Enemy* e = Spawn(c.path);
    EXPECT_EQ(Tracked(e), c.order);
    // An ASSERT, because the loop below indexes AllBodyParts up to this size.
    ASSERT_EQ(e->_balloonPart.Count(), c.order.size());
    for (size_t i = 0; i < c.order.size(); ++i) {
      EXPECT_EQ(e->_balloonPart.AllBodyParts[i].part, c.order[i]);
      EXPECT_EQ(e->_balloonPart.AllBodyParts[i].balloon, e->_balloonBodys[i]);
      EXPECT_EQ(e->_balloonBodys[i]->_enemy.Get(), e);
    }
    EXPECT_EQ(e->_balloonHead.Get(), BalloonAt(e, P::Head));
    EXPECT_TRUE(BalloonAt(e, P::Body)->GetBodyBalloon());
    EXPECT_EQ(e->_cur_state, Enemy::CurrentState::Idle);
    EXPECT_EQ(e->_animator->currentStateName(), "Idle");
    EXPECT_EQ(e->transform()->localPosition(), Vector3::Zero());
    EXPECT_EQ(e->AimTransform.Get(), boxPlayer->transform());
  }
}

TEST_F(EnemyTest, ClassicEnemyShowsOneHeadAFaceAndOneBodyColour) {
  // Twelve figures stand 6 units apart, from x = 0 to 66, so the rules are checked on many spawns
  // and hold whichever head, face and colour a figure gets.
  for (int i = 0; i < 12; ++i) {
    Enemy* e = Spawn("Enemies/Enemy_Classic", {static_cast<float>(i) * 6.0f, 0, -12});
    int shown = 0;
    for (auto& head : e->list_faces) shown += head->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    const auto face = e->_faceMeshRenderer->material()->GetTexture("_BaseMap");
    const auto& normal = e->_data->NormalFacesList;
    EXPECT_NE(std::find(normal.begin(), normal.end(), face), normal.end());
    EXPECT_EQ(e->list_face_texture, normal);

    std::vector<Color> colors;
    for (MeshRenderer* r : e->GetComponentsInChildren<MeshRenderer>())
      if (Colored(r->gameObject()->name())) colors.push_back(r->material()->GetColor("_BaseColor"));
    // Also keeps colors.front() valid and stops the all_of below from passing on an empty list.
    ASSERT_GE(colors.size(), 15u);
    EXPECT_TRUE(std::all_of(colors.begin(), colors.end(), [&](Color c) { return c == colors.front(); }));
    const auto& palette = e->_data->_colors;
    EXPECT_NE(std::find(palette.begin(), palette.end(), colors.front()), palette.end());
    // Balloons keep their own colours.
    EXPECT_NE(BalloonAt(e, P::Head)->_meshRenderers[0]->material()->GetColor("_BaseColor"), Color(1, 1, 1, 1));
  }
}

TEST_F(EnemyTest, PhaseTwoEnemyShowsOneOfItsThreeHeadsInThatHeadsColour) {
  for (int i = 0; i < 9; ++i) {
    Enemy* e = Spawn("Enemies/Enemy_Phase2", {static_cast<float>(i) * 6.0f, 0, -12});
    NewHeadEnemy* heads = e->_headController.Get();
    ASSERT_TRUE(heads);
    // shown ends as the index of the active head, and count proves there was exactly one. With
    // none active, shown would stay -1 and turn into a huge index in the cast below, so the ASSERT
    // must come first.
    int shown = -1, count = 0;
    for (size_t k = 0; k < heads->newHeads.size(); ++k)
      if (heads->newHeads[k]->activeSelf()) {
        shown = static_cast<int>(k);
        ++count;
      }
    ASSERT_EQ(count, 1);
    // With a head controller the enemy's faces are the controller's meshes, and there are no face
    // textures to choose from.
    EXPECT_EQ(e->list_faces, heads->newHeadMeshes);
    EXPECT_TRUE(e->list_face_texture.empty());
    EXPECT_EQ(heads->aimTrans.Get(), boxPlayer->transform());
    for (MeshRenderer* r : e->GetComponentsInChildren<MeshRenderer>()) {
      if (Colored(r->gameObject()->name())) {
        // Colours pair with heads by index: if head 2 shows, the coloured meshes must have
        // newMeshColor[2].
        EXPECT_EQ(r->material()->GetColor("_BaseColor"), heads->newMeshColor[static_cast<size_t>(shown)]);
      }
    }
  }
}

TEST_F(EnemyTest, HeadControllerFacesItsAimAfterEveryFrame) {
  Enemy* e = Spawn("Enemies/Enemy_Phase2");
  Transform* head = e->_headController->transform();
  boxPlayer->transform()->SetPosition({6, 2, 0});
  Frames(1);
  const Vector3 toAim = (boxPlayer->transform()->position() - head->position()).Normalized();
  // Both vectors have length 1, so the dot product is the cosine of the angle between them; above
  // 0.999 means within about 2.6 degrees.
  EXPECT_GT(Vector3::Dot(head->forward(), toAim), 0.999f);
}

TEST_F(EnemyTest, IdleEnemyIgnoresPauseAndAWalkingOneFreezesAndWalksOn) {
  LogCapture log;
  Enemy* e = Spawn("Enemies/Enemy_Classic", {0, 0, -10});
  Rigidbody* spine = e->_bodySpine.Get();
  Frames(30);
  // Still idle here: the event must leave the flag, the constraints and the log untouched. The
  // same event after MoveState has to freeze the body.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  EXPECT_FALSE(e->_pause);
  EXPECT_EQ(spine->constraints, RigidbodyConstraints::None);
  EXPECT_FALSE(log.ContainsPrefix("pause enemy"));

  e->MoveState();
  EXPECT_EQ(e->_animator->currentStateName(), "Walking");
  const Vector3 start = spine->position();
  Seconds(1);
  const Vector3 walked = spine->position();
  const Vector3 aim = boxPlayer->transform()->position();
  // Compares distances along z, so the check holds whichever side of the box the enemy starts on.
  EXPECT_LT(std::fabs(walked.z - aim.z), std::fabs(start.z - aim.z) - 0.5f) << "walks toward the box";
  // The body is held at its height while it walks across the ground.
  EXPECT_NEAR(walked.y, start.y, 0.1f);

  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);
  EXPECT_TRUE(e->_pause);
  EXPECT_EQ(spine->constraints, RigidbodyConstraints::FreezeAll);
  EXPECT_TRUE(log.Contains("pause enemy true"));
  const Vector3 held = spine->position();
  Seconds(1);
  EXPECT_LT(Vector3::Distance(spine->position(), held), 0.01f);

  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
  EXPECT_FALSE(e->_pause);
  EXPECT_EQ(spine->constraints, RigidbodyConstraints::None);
  EXPECT_TRUE(log.Contains("pause enemy false"));
  Seconds(1);
  // Measured from where the pause held it, so the progress made before the pause cannot satisfy
  // this.
  EXPECT_LT(std::fabs(spine->position().z - aim.z), std::fabs(held.z - aim.z) - 0.3f);
}

TEST_F(EnemyTest, DestroyedEnemyStopsListeningToPause) {
  Enemy* e = Spawn("Enemies/Enemy_Classic");
  // Counted after the spawn, so other listeners do not matter: the count must drop by exactly one.
  const size_t listening = EventDispatcher::Instance()->ListenerCount(EventID::Pause);
  Object::Destroy(e->EnemyRoot());
  Frames(1);
  EXPECT_EQ(EventDispatcher::Instance()->ListenerCount(EventID::Pause), listening - 1);
  EXPECT_EQ(kills, 1);
}

TEST_F(EnemyTest, FiguresHangStablyForTenSeconds) {
  for (const char* path : kTemplates) {
    SCOPED_TRACE(path);
    Enemy* e = Spawn(path);
    Frames(1);
    std::vector<Rigidbody*> bodies = e->GetComponentsInChildren<Rigidbody>();
    ASSERT_GE(bodies.size(), 22u);
    Rigidbody* spine = e->_bodySpine.Get();
    std::vector<Vector3> offsets;
    // Offsets are taken from the spine, so drift of the whole figure is judged apart from a change
    // of pose: up to 0.25 for the spine and 0.35 for a part against it.
    for (Rigidbody* b : bodies) offsets.push_back(b->position() - spine->position());
    const Vector3 spineStart = spine->position();

    Seconds(10);
    EXPECT_LT(Vector3::Distance(spine->position(), spineStart), 0.25f);
    for (size_t i = 0; i < bodies.size(); ++i) {
      SCOPED_TRACE(bodies[i]->name());
      ASSERT_TRUE(Finite(bodies[i]->position()));
      EXPECT_LT(Vector3::Distance(bodies[i]->position() - spine->position(), offsets[i]), 0.35f) << "keeps its pose";
      EXPECT_LT(bodies[i]->velocity().Magnitude(), 0.2f) << "settled";
    }
    // Removed before the next template spawns at the same default place, where the two figures
    // could collide.
    Object::Destroy(e->EnemyRoot());
    Frames(1);
  }
}

TEST_F(EnemyTest, FiguresSwayBackAfterAPush) {
  Enemy* e = Spawn("Enemies/Enemy_Classic");
  Seconds(1);
  Rigidbody* spine = e->_bodySpine.Get();
  Rigidbody* head = e->_head.Get();
  // Relative to the spine, so the push moving the whole figure does not count as bending.
  const Vector3 rest = head->position() - spine->position();
  head->AddForce({3, 0, 2}, ForceMode::Impulse);
  Seconds(0.3f);
  EXPECT_GT(Vector3::Distance(head->position() - spine->position(), rest), 0.02f) << "it gives";
  Seconds(6);
  EXPECT_LT(Vector3::Distance(head->position() - spine->position(), rest), 0.05f) << "and comes back";
}

TEST_F(EnemyTest, AnEnemyPartTouchingThePlayersBoxLosesTheLevel) {
  // A collision with a solid box and a trigger entry both count; other tags do not.
  struct Case {
    const char* tag;
    bool trigger;
    bool loses;
  } cases[] = {
      {"EnemyPart", true, true}, {"EnemyPart", false, true}, {"Bullet", true, false}, {"Untagged", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.trigger ? " trigger" : " collision"));
    // Cleared for each case, or a loss in an earlier one would count here too.
    manager->is_reseting_level = false;
    boxPlayer->GetComponent<BoxCollider>()->isTrigger = c.trigger;
    GameObject* part = GameObject::Create("Part");
    part->SetTag(c.tag);
    part->transform()->SetPosition({0, 6, 0});
    part->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    // From y = 6 at 8 units a second the part would be at -2 or lower after the second below, if
    // nothing stopped it.
    part->AddComponent<Rigidbody>()->SetVelocity({0, -8, 0});
    Seconds(1);
    EXPECT_EQ(manager->is_reseting_level, c.loses);
    // A leftover "EnemyPart" could still touch the box and make the harmless tags seem to lose.
    Object::Destroy(part);
    Frames(1);
  }
}

TEST_F(EnemyTest, AWalkingEnemyThatReachesThePlayerLosesTheLevel) {
  Enemy* e = Spawn("Enemies/Enemy_Classic", {0, 0, -8});
  Frames(1);
  e->MoveState();
  // The wait is capped at 2400 frames, 40 s at 60 frames a second, so an enemy that never arrives
  // fails the test instead of hanging it.
  EXPECT_TRUE(Engine::RunUntil([&] { return manager->is_reseting_level; }, 60 * 40));
}

TEST_F(EnemyTest, HeightLocksHoldUntilSwitchedOff) {
  // The enemy's own lock goes off at Init; a body balloon's goes off when it pops.
  auto t = Resources::Load<Template>("Enemies/Enemy_Classic");
  // Instantiated by hand because the enemy's lock must be in place before Init, which is what
  // switches it off.
  GameObject* root = Instantiate(*t);
  Enemy* e = root->GetComponentInChildren<Enemy>();
  auto* own = e->gameObject()->AddComponent<FixedPosition>();
  e->_fixedPosition = own;
  Balloon* body = nullptr;
  for (Balloon* b : e->GetComponentsInChildren<Balloon>())
    if (b->bodyBalloon) body = b;
  ASSERT_TRUE(body);
  auto* lock = body->gameObject()->AddComponent<FixedPosition>();
  lock->posY = 6.0f;
  // Kinematic, so gravity and joints do not move the balloon and its height shows what the lock
  // does.
  body->GetComponent<Rigidbody>()->isKinematic = true;
  e->Init();
  EXPECT_FALSE(own->Active);
  Frames(1);
  EXPECT_NEAR(body->transform()->position().y, 6.0f, 1e-3f);
  body->ExplodeAnim();
  EXPECT_FALSE(lock->enabled());
  // Moved well away from 6: a lock still working would pull it back during the next two frames.
  body->transform()->SetPosition({0, 2, 0});
  Frames(2);
  EXPECT_NEAR(body->transform()->position().y, 2.0f, 0.1f) << "no longer held at 6";
}

TEST_F(EnemyTest, TemplateCheckerPassesOurFiguresAndNamesABrokenOne) {
  EXPECT_NO_THROW(EnemyTemplateChecker::CheckAll());
  const auto good = Resources::Load<Template>("Enemies/Enemy_Classic");
  const struct {
    const char* what;
    // Edits the template's JSON in place, so a case can spoil one detail and leave the rest valid.
    std::function<void(Json&)> breakIt;
    const char* message;
  } cases[] = {
      {"a second balloon on a part",
       [](Json& root) {
         // The hip balloon (under Figure/Spine/Hip) claims the body's part.
         Json& hip = root["children"][0]["children"][0]["children"].back();
         for (Json& child : hip["children"])
           if (child["name"] == "Balloon_Hip")
             for (Json& c : child["components"])
               if (c["type"] == "Balloon") c["BodyPart"] = "Body";
       },
       "are both tied to Body"},
      {"too few heads", [](Json& root) { root["children"][0]["components"][0]["list_faces"].erase(0); }, "list_faces"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts again from the good figure, so one case's damage does not carry over into the next.
    Json root = good->root();
    c.breakIt(root);
    Template broken;
    // The template is built in memory, but its path still matters: the error must name the file
    // derived from it.
    broken.SetPath("Enemies/Broken");
    broken.SetRoot(root);
    try {
      EnemyTemplateChecker::Check(broken);
      // Reached when Check returns without throwing. It records a failure and lets the remaining
      // cases run.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "resources/Enemies/Broken.json");
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace enemy_test
