/*
 * Builds each enemy template as a scratch copy and tests the resulting components rather than the
 * JSON text. Each broken rule ends in a throw, so the first one stops the whole run and later
 * rules can rely on the earlier ones. The rules shared by all enemies come first, then those for
 * the kind of head the enemy uses.
 */
#include "game/combat/EnemyTemplateChecker.h"

#include <fmt/format.h>

#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "game/combat/Balloon.h"
#include "game/combat/Enemy.h"
#include "game/combat/NewHeadEnemy.h"

namespace {

engine::Registrar reg([] {
  engine::RegisterContentChecker("enemy templates", [] { EnemyTemplateChecker::CheckAll(); });
});

// Matches the number of values in Enemy::HeadType (dua_hau 0 to tai_tho 5). A new head type must
// raise it too, or a template short of a head would pass.
constexpr size_t kHeadTypes = 6;

// Built under an inactive object, so no hook of the figure runs; gone at the next flush.
class Scratch {
 public:
  Scratch() : _holder(engine::GameObject::Create("EnemyTemplateCheck", nullptr, false)) {}
  // Runs when Check throws as well, so a failed template leaves no copy behind.
  ~Scratch() {
    if (_holder) engine::Object::Destroy(_holder.Get());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  engine::Transform* transform() const { return _holder->transform(); }

 private:
  engine::Ref<engine::GameObject> _holder;
};

}  // namespace

void EnemyTemplateChecker::CheckAll() {
  for (const auto& figure : engine::Resources::LoadAll<engine::Template>(kFolder)) Check(*figure);
}

void EnemyTemplateChecker::Check(const engine::Template& figure) {
  const std::string file = "resources/" + figure.path() + ".json";
  auto fail = [&](const std::string& what) { throw engine::ContentError(file, "/root", "expected " + what); };

  Scratch scratch;
  engine::GameObject* root = engine::Instantiate(figure, scratch.transform());
  Enemy* enemy = root->GetComponentInChildren<Enemy>(true);
  if (!enemy) fail("an Enemy component on the figure");

  std::vector<const Balloon*> tracked;
  for (const Balloon* b : enemy->_bodySpine->GetComponentsInChildren<Balloon>(true)) {
    // Balloons without meshes are not tracked, so they may share a body part with one that is.
    if (b->_meshRenderers.empty()) continue;
    for (const Balloon* other : tracked)
      if (other->BodyPart == b->BodyPart)
        fail(fmt::format("one tracked balloon per body part ('{}' and '{}' are both tied to {})", other->name(),
                         b->name(), BalloonBodyPartName(b->BodyPart)));
    tracked.push_back(b);
  }
  if (tracked.empty()) fail("at least one balloon with meshes under the body spine");
  const Balloon* head = enemy->_balloonHead.Get();
  bool headTracked = false;
  // Compared by identity: a head balloon outside the spine, or one without meshes, does not count.
  for (const Balloon* b : tracked) headTracked |= b == head;
  // A null head never equals a tracked balloon, so headTracked is false and the test stops before
  // head is dereferenced.
  if (!headTracked || head->BodyPart != BalloonBodyPart::Head || !head->headBalloon)
    fail("_balloonHead to be the tracked Head balloon, flagged headBalloon");

  if (enemy->_newEnemyPhase2) {
    const NewHeadEnemy* controller = enemy->_headController.Get();
    if (!controller) fail("the _headController of a phase-2 enemy");
    const size_t n = static_cast<size_t>(NewHeadEnemy::kHeadCount);
    if (controller->newHeads.size() < n || controller->newMeshColor.size() < n || controller->newHeadMeshes.size() < n)
      fail(fmt::format("{} heads, head meshes and colours on the head controller", n));
    // A phase-2 enemy is judged by its controller, so list_faces and _data are not tested for it.
    return;
  }
  if (enemy->list_faces.size() < kHeadTypes)
    fail(fmt::format("list_faces with one head per HeadType ({})", kHeadTypes));
  for (const auto& face : enemy->list_faces)
    if (!face) fail("every entry of list_faces set");
  const EnemyData* data = enemy->_data.get();
  if (data->_colors.empty() || data->NormalFacesList.empty() || data->DeadFacesList.size() < 2)
    fail("_data with colours, normal faces and two dead faces");
}
