/*
 * Tests level records against the level map set-up they are played on. ReadLayout turns the
 * LevelMapManager's authored JSON into a position count per map and a number of enemy templates,
 * and CheckRecord measures one record against that layout. Two routes lead there: the registered
 * content check runs CheckAll over the whole numbered series, and the value check runs CheckOnLoad
 * for a single record. A broken rule ends the run by exception, so only the first problem is
 * reported. Nothing is kept between calls.
 */
#include "game/gameflow/LevelRecordChecker.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/content/ContentCheck.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "engine/core/GameObject.h"
#include "game/combat/Enemy.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterContentChecker("level records", [] { LevelRecordChecker::CheckAll(); });
  engine::RegisterValueCheck<LevelInfo>(
      [](const LevelInfo& info, engine::ReadContext&) { LevelRecordChecker::CheckOnLoad(info); });
});

using engine::Json;

// The n of a record's path "_Data/Level{n}", or nothing for another path.
std::optional<int> RecordNumberOf(const std::string& path) {
  // Level 0's path with its single digit cut off gives the bare prefix, so the path format stays
  // defined in ResourcePath alone.
  std::string prefix = LevelInfo::ResourcePath(0);
  prefix.pop_back();
  if (!path.starts_with(prefix) || path.size() == prefix.size()) return std::nullopt;
  int n = 0;
  const char* first = path.data() + prefix.size();
  const char* last = path.data() + path.size();
  auto [end, ec] = std::from_chars(first, last, n);
  // A number too large for int sets ec, trailing characters as in "Level12x" leave end short of
  // last, and the zero test turns away "Level07" as well as "Level0".
  if (ec != std::errc() || end != last || *first == '0') return std::nullopt;
  return n;
}

std::string FileOf(const engine::Template& t) { return "resources/" + t.path() + ".json"; }

using FoundComponent = engine::ContentFiles::FoundComponent;

// The final flag is the one difference from ComponentBelow: a LevelMap has to sit on the map's
// root, while the LevelMapManager may be deeper in the scene.
FoundComponent ComponentOn(const Json& object, const std::string& file, std::string_view type) {
  return engine::ContentFiles::FindComponent(object, file, "/root", type, false);
}

FoundComponent ComponentBelow(const Json& object, const std::string& file, std::string_view type) {
  return engine::ContentFiles::FindComponent(object, file, "/root", type, true);
}

// The template a field of the level map manager names, or a failure at that field.
std::shared_ptr<engine::Template> TemplateAt(const Json* value, const FoundComponent& manager, const std::string& field,
                                             const char* what) {
  // An absent field, a value that is not a string and a path for which Load returns nothing all
  // reach the throw below, so callers use the result without a null test.
  if (value && value->is_string())
    if (auto t = engine::Resources::Load<engine::Template>(value->get<std::string>())) return t;
  throw engine::ContentError(manager.file, manager.pointer + "/" + field, std::string("expected ") + what);
}

// The positions of a map template, read from its LevelMap's "enemyPos" (each must name a position).
int CountPositions(const engine::Template& map) {
  const FoundComponent levelMap = ComponentOn(map.root(), FileOf(map), "LevelMap");
  if (!levelMap.component)
    throw engine::ContentError(FileOf(map), "/root/components", "expected a LevelMap component on the root");
  const auto positions = levelMap.component->find("enemyPos");
  // A LevelMap without the field counts as having no positions; only a field of the wrong type or
  // an empty entry is an error.
  if (positions == levelMap.component->end()) return 0;
  if (!positions->is_array())
    throw engine::ContentError(levelMap.file, levelMap.pointer + "/enemyPos", "expected a list of positions");
  // A null entry would otherwise be counted as a usable position. The error carries its index, so
  // a gap in the fourth place is reported at ".../enemyPos/3".
  for (size_t i = 0; i < positions->size(); ++i)
    if ((*positions)[i].is_null())
      throw engine::ContentError(levelMap.file, fmt::format("{}/enemyPos/{}", levelMap.pointer, i),
                                 "expected a position");
  return static_cast<int>(positions->size());
}

// Null means the field is absent. A field holding JSON null still gives a pointer, which is why
// callers test the value's type as well.
const Json* FieldOf(const FoundComponent& c, const char* field) {
  const auto it = c.component->find(field);
  return it == c.component->end() ? nullptr : &*it;
}

}  // namespace

LevelInfo::Layout LevelRecordChecker::ReadLayout(const std::string& sceneTemplate) {
  const std::string file = "resources/" + sceneTemplate + ".json";
  auto scene = engine::Resources::Load<engine::Template>(sceneTemplate);
  if (!scene) throw engine::ContentError(file, "", "expected the level map scene template");
  const FoundComponent manager = ComponentBelow(scene->root(), file, "LevelMapManager");
  if (!manager.component) throw engine::ContentError(file, "", "expected an object with a LevelMapManager");

  LevelInfo::Layout layout;
  // List order is kept, so mapPositions[i] belongs to mapList[i]: maps with 6 and 8 positions give
  // {6, 8}. A missing or non-array list leaves the vector empty instead of failing here.
  if (const Json* maps = FieldOf(manager, "mapList"); maps && maps->is_array())
    for (size_t i = 0; i < maps->size(); ++i)
      layout.mapPositions.push_back(
          CountPositions(*TemplateAt(&(*maps)[i], manager, fmt::format("mapList/{}", i), "a map template")));
  // The boss map stays out of the layout; it is loaded and counted only to prove that it has a
  // position for the boss.
  const auto boss = TemplateAt(FieldOf(manager, "mapBoss"), manager, "mapBoss", "the boss map template");
  if (CountPositions(*boss) < 1)
    throw engine::ContentError(FileOf(*boss), "/root/components/0/enemyPos",
                               "expected position 0, where the boss stands");
  if (const Json* enemies = FieldOf(manager, "enemyTemplates"); enemies && enemies->is_array()) {
    // The loaded templates are dropped: the loop runs for the failure TemplateAt raises, and the
    // layout keeps just their number.
    for (size_t i = 0; i < enemies->size(); ++i)
      TemplateAt(&(*enemies)[i], manager, fmt::format("enemyTemplates/{}", i), "an enemy template");
    layout.enemyTemplates = static_cast<int>(enemies->size());
  }
  TemplateAt(FieldOf(manager, "destructiveBox"), manager, "destructiveBox", "the box template");
  return layout;
}

// A missing scene, manager or list passes quietly here. In CheckAll, ReadLayout has already gone
// over the same scene and thrown for the first two.
void LevelRecordChecker::CheckEnemyTemplates(const std::string& sceneTemplate) {
  auto scene = engine::Resources::Load<engine::Template>(sceneTemplate);
  if (!scene) return;
  const std::string file = "resources/" + sceneTemplate + ".json";
  const FoundComponent manager = ComponentBelow(scene->root(), file, "LevelMapManager");
  const Json* enemies = manager.component ? FieldOf(manager, "enemyTemplates") : nullptr;
  if (!enemies || !enemies->is_array()) return;
  // Built under this inactive object, so none of their hooks run; it goes at the next flush.
  struct Scratch {
    engine::Ref<engine::GameObject> holder{engine::GameObject::Create("LevelRecordCheck", nullptr, false)};
    // The destructor also runs when the loop below throws, so the holder and the instances built
    // under it are given up on failure too.
    ~Scratch() {
      if (holder) engine::Object::Destroy(holder.Get());
    }
  } scratch;
  for (size_t i = 0; i < enemies->size(); ++i) {
    const auto t = TemplateAt(&(*enemies)[i], manager, fmt::format("enemyTemplates/{}", i), "an enemy template");
    engine::GameObject* enemy = engine::Instantiate(*t, scratch.holder->transform());
    if (!enemy->GetComponentInChildren<Enemy>(true))
      throw engine::ContentError(FileOf(*t), "/root", "expected an Enemy component on the template or below it");
  }
}

void LevelRecordChecker::CheckOnLoad(const LevelInfo& info) {
  // The layout is read only once the path has proved to be a numbered one, so other records cost
  // no scene load. Numbers above kRecords are checked here as well, although CheckAll stops there.
  if (const std::optional<int> number = RecordNumberOf(info.path())) CheckRecord(info, *number, ReadLayout());
}

void LevelRecordChecker::CheckRecord(const LevelInfo& info, int number, const LevelInfo::Layout& layout) {
  // Catches a record copied under a new name: "_Data/Level7" with Level 8 inside fails at
  // "/Level".
  if (info.Level != number)
    throw engine::ContentError(info.FileName(), "/Level", fmt::format("expected {} (found {})", number, info.Level));
  // Levels 5, 10, 15 and so on are boss levels. Their rules take no layout, so map positions and
  // enemy templates play no part.
  if (number % kBossEvery == 0) {
    info.ValidateBoss();
    return;
  }
  // Counts whose sum passes the top of int can never add up to TotalEnemy; refused before the sum
  // below is made in int.
  int64_t sum = 0;
  bool negative = false;
  for (int c : info.Enemy) {
    negative = negative || c < 0;
    sum += c;
  }
  // With a 32-bit int, two counts of 2,000,000,000 make 4,000,000,000, which is past
  // 2,147,483,647, and are refused here. A record with a negative count skips this test and goes
  // on to ValidateNormal.
  if (!negative && sum > std::numeric_limits<int>::max())
    throw engine::ContentError(
        info.FileName(), "/Enemy",
        fmt::format("expected counts that add up to TotalEnemy {} (they add up to {})", info.TotalEnemy, sum));
  info.ValidateNormal(layout);
}

void LevelRecordChecker::CheckAll() {
  // Read before any record, so a broken set-up is reported as such and not as the fault of level
  // 1. The one layout then serves every pass of the loop.
  const LevelInfo::Layout layout = ReadLayout();
  CheckEnemyTemplates();
  for (int n = 1; n <= kRecords; ++n) {
    const std::string path = LevelInfo::ResourcePath(n);
    auto info = engine::Resources::Load<LevelInfo>(path);
    if (!info)
      throw engine::ContentError("resources/" + path + ".json", "",
                                 fmt::format("expected the level record of level {} (a LevelInfo)", n));
    CheckRecord(*info, n, layout);
  }
}
