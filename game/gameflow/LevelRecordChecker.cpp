#include "game/gameflow/LevelRecordChecker.h"

#include <fmt/format.h>

#include "engine/content/ContentCheck.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "game/combat/Enemy.h"
#include "game/gameflow/LevelMap.h"
#include "game/gameflow/LevelMapManager.h"

namespace {
engine::Registrar reg([] { engine::RegisterContentChecker("level records", [] { LevelRecordChecker::CheckAll(); }); });

std::string FileOf(const engine::Template& t) { return "resources/" + t.path() + ".json"; }

// Templates are built under this inactive object, so none of their hooks run; it goes at the next flush.
class Scratch {
 public:
  Scratch() : _holder(engine::GameObject::Create("LevelRecordCheck", nullptr, false)) {}
  ~Scratch() {
    if (_holder) engine::Object::Destroy(_holder.Get());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  engine::Transform* transform() const { return _holder->transform(); }

 private:
  engine::Ref<engine::GameObject> _holder;
};

int CountPositions(const std::shared_ptr<engine::Template>& t, const std::string& where, engine::Transform* under) {
  if (!t) throw engine::ContentError(where, "", "expected a map template");
  engine::GameObject* go = engine::Instantiate(*t, under);
  auto* map = go->GetComponent<LevelMap>();
  if (!map) throw engine::ContentError(FileOf(*t), "/root/components", "expected a LevelMap component on the root");
  for (size_t i = 0; i < map->enemyPos.size(); ++i)
    if (!map->enemyPos[i])
      throw engine::ContentError(FileOf(*t), fmt::format("/root/components/0/enemyPos/{}", i), "expected a position");
  return static_cast<int>(map->enemyPos.size());
}
}  // namespace

LevelInfo::Layout LevelRecordChecker::ReadLayout(const std::string& sceneTemplate) {
  auto scene = engine::Resources::Load<engine::Template>(sceneTemplate);
  const std::string file = "resources/" + sceneTemplate + ".json";
  if (!scene) throw engine::ContentError(file, "", "expected the level map scene template");
  Scratch scratch;
  engine::GameObject* root = engine::Instantiate(*scene, scratch.transform());
  auto* manager = root->GetComponentInChildren<LevelMapManager>(true);
  if (!manager) throw engine::ContentError(file, "", "expected an object with a LevelMapManager");

  LevelInfo::Layout layout;
  for (size_t i = 0; i < manager->mapList.size(); ++i)
    layout.mapPositions.push_back(CountPositions(manager->mapList[i], fmt::format("{}: mapList/{}", file, i), scratch.transform()));
  if (CountPositions(manager->mapBoss, file + ": mapBoss", scratch.transform()) < 1)
    throw engine::ContentError(FileOf(*manager->mapBoss), "/root/components/0/enemyPos",
                               "expected position 0, where the boss stands");
  for (size_t i = 0; i < manager->enemyTemplates.size(); ++i) {
    const auto& t = manager->enemyTemplates[i];
    if (!t) throw engine::ContentError(file, fmt::format("enemyTemplates/{}", i), "expected an enemy template");
    engine::GameObject* enemy = engine::Instantiate(*t, scratch.transform());
    if (!enemy->GetComponentInChildren<Enemy>(true))
      throw engine::ContentError(FileOf(*t), "/root", "expected an Enemy component on the template or below it");
  }
  layout.enemyTemplates = static_cast<int>(manager->enemyTemplates.size());
  if (!manager->destructiveBox) throw engine::ContentError(file, "destructiveBox", "expected the box template");
  return layout;
}

void LevelRecordChecker::CheckRecord(const LevelInfo& info, int number, const LevelInfo::Layout& layout) {
  if (info.Level != number)
    throw engine::ContentError(info.FileName(), "/Level", fmt::format("expected {} (found {})", number, info.Level));
  if (number % kBossEvery == 0)
    info.ValidateBoss();
  else
    info.ValidateNormal(layout);
}

void LevelRecordChecker::CheckAll() {
  const LevelInfo::Layout layout = ReadLayout();
  for (int n = 1; n <= kRecords; ++n) {
    const std::string path = LevelInfo::ResourcePath(n);
    auto info = engine::Resources::Load<LevelInfo>(path);
    if (!info) throw engine::ContentError("resources/" + path + ".json", "", "expected the LevelInfo record of level " + std::to_string(n));
    CheckRecord(*info, n, layout);
  }
}
