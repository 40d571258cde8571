// drumlin-levelgen: writes the level maps and the level records.
//
//   drumlin-levelgen RESOURCES_DIR
//
// Writes RESOURCES_DIR/Maps/LevelMap{1..7}.json and Maps/LevelMapBoss.json (map templates with their
// numbered enemy positions, scenery and in-level ad surfaces) and RESOURCES_DIR/_Data/Level{1..200}.json (one record
// per level). Randomness comes from a fixed-seed generator, so running it again gives identical files.
//
// The difficulty curve: a level block is five levels, the fifth a boss. Within a block the enemy count
// climbs (+0, +1, +1, +2) over a base that grows quickly at first and then levels off; the level after a
// boss is a breather. The first levels have only the light figure (few balloons); the full classic
// figure joins at level 4, the phase-2 figure at 8 and the tall one at 16, and the heavier kinds take a
// growing share. Boxes, which shield the figures behind them, start at level 11 and grow to three. Early
// levels use the small maps; later ones any map with room to spare.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/tools/lib/Objects.h"
#include "app/tools/lib/Random.h"
#include "app/tools/lib/Tool.h"

using namespace tools;

namespace {

constexpr int kLevels = 200;
// Enemy templates, in the order of LevelMapManager's list in Scene/LevelMap.json: the light classic
// figure, the classic figure, the phase-2 figure and the tall figure, and the level each joins at.
constexpr int kEnemyTemplates = 4;
constexpr int kJoinsAt[kEnemyTemplates] = {1, 4, 8, 16};
constexpr int kBoxesFrom = 11;
// Positions closer than this on the ground plane would let two figures overlap.
constexpr double kMinSpacing = 2.0;

struct Prop {
  enum Kind { Tree, Rock, Pillar, Bush } kind;
  double x, z, scale;
};

// Positions are worked out in double and kept in the engine's float vectors.
Vector3 At(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

struct MapDef {
  std::string name;
  std::string ground;              // material of the ground plate
  std::vector<Vector3> positions;  // world positions, play area along -z
  std::vector<Prop> props;
};

// A row of positions evenly spread across x at one depth and height.
void Row(std::vector<Vector3>& out, int count, double halfWidth, double y, double z) {
  for (int i = 0; i < count; ++i) {
    const double x = count == 1 ? 0.0 : -halfWidth + 2.0 * halfWidth * i / (count - 1);
    out.push_back(At(x, y, z));
  }
}

// An arc around the player, `count` positions `stepDeg` apart, centred straight ahead.
void Arc(std::vector<Vector3>& out, int count, double radius, double stepDeg, double y) {
  for (int i = 0; i < count; ++i) {
    const double a = (i - (count - 1) / 2.0) * stepDeg * std::numbers::pi / 180.0;
    out.push_back(At(radius * std::sin(a), y, -radius * std::cos(a)));
  }
}

// Scenery around the play area, never where the figures stand.
std::vector<Prop> Scenery(XorShift32& rng, int count) {
  std::vector<Prop> props;
  while (static_cast<int>(props.size()) < count) {
    const double side = rng.Value() < 0.5 ? -1.0 : 1.0;
    double x, z;
    if (rng.Value() < 0.6) {
      x = side * (8.0 + rng.Value() * 10.0);
      z = -6.0 - rng.Value() * 22.0;
    } else {
      x = -14.0 + rng.Value() * 28.0;
      z = -24.0 - rng.Value() * 10.0;
    }
    const auto kind = static_cast<Prop::Kind>(rng.Range(0, 4));
    props.push_back({kind, x, z, 0.8 + rng.Value() * 0.7});
  }
  return props;
}

std::vector<MapDef> Maps() {
  XorShift32 rng(0x51A9E5u);
  std::vector<MapDef> maps;
  {
    MapDef m{"LevelMap1", "Materials/Stage/Grass", {}, {}};
    m.positions = {{-3, 0, -11}, {0, 0.5, -10}, {3, 0, -11}, {-1.6, 1.2, -14}, {1.6, 1.2, -14}, {0, 2, -17}};
    maps.push_back(m);
  }
  {
    MapDef m{"LevelMap2", "Materials/Stage/Meadow", {}, {}};
    Row(m.positions, 4, 3.6, 0.0, -10);
    Row(m.positions, 4, 3.6, 1.5, -14);
    maps.push_back(m);
  }
  {
    MapDef m{"LevelMap3", "Materials/Stage/Sand", {}, {}};
    m.positions = {{0, 0, -9},         {-1.8, 0.4, -11},  {1.8, 0.4, -11},  {-3.4, 0.8, -13}, {3.4, 0.8, -13},
                   {-4.6, 1.2, -15.5}, {4.6, 1.2, -15.5}, {-1.5, 2, -16.5}, {1.5, 2, -16.5}};
    maps.push_back(m);
  }
  {
    MapDef m{"LevelMap4", "Materials/Stage/Stone", {}, {}};
    m.positions = {{0, 0, -9.5},     {-2.6, 0.6, -11}, {2.6, 0.6, -11},  {-5, 1.2, -13},  {5, 1.2, -13},
                   {-1.3, 1.8, -14}, {1.3, 1.8, -14},  {-3.6, 2.4, -17}, {3.6, 2.4, -17}, {0, 3, -19}};
    maps.push_back(m);
  }
  {
    MapDef m{"LevelMap5", "Materials/Stage/Snow", {}, {}};
    Arc(m.positions, 6, 11.0, 11.0, 0.0);
    Arc(m.positions, 6, 15.5, 9.0, 1.5);
    maps.push_back(m);
  }
  {
    MapDef m{"LevelMap6", "Materials/Stage/Grass", {}, {}};
    Row(m.positions, 3, 3.0, 0.0, -10);
    Row(m.positions, 4, 4.5, 1.0, -13);
    Row(m.positions, 5, 4.5, 2.0, -16.5);
    maps.push_back(m);
  }
  {
    MapDef m{"LevelMap7", "Materials/Stage/Meadow", {}, {}};
    Row(m.positions, 2, 2.2, 0.0, -9.5);
    Row(m.positions, 5, 5.0, 0.7, -12);
    Row(m.positions, 4, 3.75, 1.4, -15);
    Row(m.positions, 4, 4.0, 2.2, -18.5);
    maps.push_back(m);
  }
  for (auto& m : maps) m.props = Scenery(rng, 10);
  MapDef boss{"LevelMapBoss", "Materials/Stage/Stone", {{0, 0, -16}}, {}};
  boss.props = Scenery(rng, 14);
  maps.push_back(boss);
  return maps;
}

void CheckSpacing(const MapDef& m, Files& out) {
  for (size_t i = 0; i < m.positions.size(); ++i)
    for (size_t j = i + 1; j < m.positions.size(); ++j) {
      const double dx = m.positions[i].x - m.positions[j].x, dz = m.positions[i].z - m.positions[j].z;
      if (std::sqrt(dx * dx + dz * dz) < kMinSpacing - 1e-9)
        out.Problem(fmt::format("{} positions {} and {} are closer than {}", m.name, i, j, kMinSpacing));
    }
}

// Well below the player's box, so a figure walking up to the player never touches the kill floor first.
constexpr float kGroundY = -6.0f;

Json PropObject(const Prop& p, int index) {
  const std::string name = "Prop" + std::to_string(index);
  const double s = p.scale;
  Json o{{"name", name}, {"tag", "StageBase"}, {"position", Arr(At(p.x, kGroundY, p.z))}, {"children", Json::array()}};
  auto& kids = o["children"];
  switch (p.kind) {
    case Prop::Tree:
      kids.push_back(
          Visual("Trunk", At(0, 1.5 * s, 0), "Cylinder", At(0.5 * s, 3.0 * s, 0.5 * s), "Materials/Stage/Wood"));
      kids.push_back(
          Visual("Crown", At(0, 3.6 * s, 0), "Sphere", At(2.6 * s, 2.4 * s, 2.6 * s), "Materials/Stage/Leaf"));
      break;
    case Prop::Rock:
      kids.push_back(
          Visual("Rock", At(0, 0.4 * s, 0), "Sphere", At(2.2 * s, 1.3 * s, 1.8 * s), "Materials/Stage/Rock"));
      break;
    case Prop::Pillar:
      kids.push_back(
          Visual("Column", At(0, 2.5 * s, 0), "Cylinder", At(0.9 * s, 5.0 * s, 0.9 * s), "Materials/Stage/Rock"));
      kids.push_back(Visual("Cap", At(0, 5.2 * s, 0), "Box", At(1.4 * s, 0.4 * s, 1.4 * s), "Materials/Stage/Rock"));
      break;
    case Prop::Bush:
      kids.push_back(
          Visual("Bush", At(0, 0.45 * s, 0), "Sphere", At(1.6 * s, 1.1 * s, 1.6 * s), "Materials/Stage/Leaf"));
      break;
  }
  for (auto& k : kids) k["tag"] = "StageBase";
  return o;
}

// --- The in-level ad surfaces --------------------------------------------------------------------
//
// Every map carries a rocket towing a banner across the sky, a hot-air balloon with a badge, and two
// billboards standing beside and behind the play area, each face an in-game ad placement. They stand
// farther from the camera than any figure, so they are seen past the figures and never in front of
// them; the billboards stand out to the side of the widest position, where the camera sees one of them
// fully when it turns to a figure on that side. The group sits 5 below the camera, so the balloon's
// float between local heights 10 and 20 (AdmixBannerController) stays in the sky's lower half.

constexpr double kAdGroupY = -5.0;
// The rocket's marks: it enters at the right mark and flies past the left one; its second path is lower
// and nearer.
constexpr double kRocketX = 11.0, kRocketY = 16.0, kRocketZ = -30.0;
constexpr double kRocket2Y = 13.5, kRocket2Z = -26.0;

Json Tagged(Json o) {
  o["tag"] = "StageBase";
  return o;
}

// A flat face of `size` that faces the camera side (+z) and carries an ad placement.
Json AdFace(const std::string& name, Vector3 position, double w, double h, const std::string& placement,
            const std::string& format) {
  Json face = Visual(name, position, "Quad", At(w, h, 1), "Materials/Ads/Surface", {0, 180, 0});
  face["components"].push_back(Json{{"type", "InGameAdPlacement"}, {"placementId", placement}, {"format", format}});
  return Tagged(face);
}

Json RocketObject() {
  Json rocket = Object("Rocket", At(kRocketX, kRocketY, kRocketZ), "StageBase");
  rocket["active"] = false;
  auto& kids = rocket["children"];
  // Flying toward -x: the nose leads, the banner trails on its rope.
  kids.push_back(
      Tagged(Visual("Body", {0, 0, 0}, "Cylinder", {0.8f, 3.0f, 0.8f}, "Materials/Ads/RocketBody", {0, 0, 90})));
  kids.push_back(Tagged(Visual("Nose", {-1.7f, 0, 0}, "Sphere", {1.1f, 0.78f, 0.78f}, "Materials/Ads/RocketRed")));
  for (float y : {0.5f, -0.5f})
    kids.push_back(Tagged(
        Visual(y > 0 ? "FinTop" : "FinBottom", {1.2f, y, 0}, "Box", {0.8f, 0.5f, 0.1f}, "Materials/Ads/RocketRed")));
  kids.push_back(Tagged(Visual("Flame", {1.85f, 0, 0}, "Sphere", {0.9f, 0.5f, 0.5f}, "Materials/Ads/Flame")));
  kids.push_back(Tagged(Visual("Rope", {2.8f, 0, 0}, "Box", {1.6f, 0.05f, 0.05f}, "Materials/Ads/Rope")));
  kids.push_back(AdFace("Banner", {5.8f, 0, 0}, 4.8, 1.2, "rocket_banner", "4x1"));
  return rocket;
}

Json BalloonObject() {
  Json balloon = Object("Balloon", At(-7.5, 10, -34), "StageBase");
  balloon["active"] = false;
  auto& kids = balloon["children"];
  kids.push_back(Tagged(Visual("Envelope", {0, 3.4f, 0}, "Sphere", {4.2f, 4.8f, 4.2f}, "Materials/Ads/Envelope")));
  kids.push_back(Tagged(Visual("Band", {0, 3.4f, 0}, "Cylinder", {4.3f, 0.7f, 4.3f}, "Materials/Ads/EnvelopeBand")));
  for (float x : {-0.45f, 0.45f})
    kids.push_back(Tagged(
        Visual(x < 0 ? "RopeLeft" : "RopeRight", {x, 0.8f, 0}, "Box", {0.05f, 1.2f, 0.05f}, "Materials/Ads/Rope")));
  kids.push_back(Tagged(Visual("Basket", {0, 0, 0}, "Box", {1.1f, 0.8f, 1.1f}, "Materials/Ads/Basket")));
  kids.push_back(AdFace("Badge", {0, 3.4f, 2.2f}, 2.4, 2.4, "balloon_badge", "1x1"));
  return balloon;
}

// A billboard on two posts, its foot on the ground, turned to face the camera at the origin.
Json BillboardObject(const std::string& name, double x, double z, const std::string& placement) {
  Json board = Object(name, At(x, kGroundY - kAdGroupY, z), "StageBase");
  board["active"] = false;
  board["rotation"] = Json::array({0, std::round(std::atan2(-x, -z) * 180.0 / std::numbers::pi * 10) / 10, 0});
  auto& kids = board["children"];
  for (float px : {-1.9f, 1.9f})
    kids.push_back(Tagged(Visual(px < 0 ? "PostLeft" : "PostRight", {px, 1.7f, -0.2f}, "Cylinder", {0.28f, 3.4f, 0.28f},
                                 "Materials/Ads/Post")));
  kids.push_back(Tagged(Visual("Frame", {0, 4.6f, 0}, "Box", {5.5f, 2.95f, 0.2f}, "Materials/Ads/Frame")));
  kids.push_back(AdFace("Board", {0, 4.6f, 0.12f}, 5.0, 2.5, placement, "2x1"));
  return board;
}

// The surfaces and their controller for a map. Seen from the camera, the billboards stand outside the
// widest angle at which any position lies, by a margin, and 4 behind the deepest one: when the camera
// turns to a figure at the edge, the billboard on that side is in view beside it, not behind it.
constexpr double kBillboardMarginDeg = 6.0;
constexpr double kBillboardHalfWidth = 2.5;

Json AdSurfaces(const MapDef& m) {
  double widest = 0, deep = 0;
  for (const Vector3& p : m.positions) {
    widest = std::max(widest, std::atan2(std::fabs(p.x), -static_cast<double>(p.z)));
    deep = std::min<double>(deep, p.z);
  }
  const double bz = deep - 4.0;
  const double edge = widest + kBillboardMarginDeg * std::numbers::pi / 180.0;
  const double bx = std::round((-bz * std::tan(edge) + kBillboardHalfWidth) * 100) / 100;
  Json group = Object("AdSurfaces", At(0, kAdGroupY, 0), "StageBase");
  auto& kids = group["children"];
  kids.push_back(RocketObject());
  kids.push_back(BalloonObject());
  kids.push_back(BillboardObject("LeftAds", -bx, bz, "billboard_left"));
  kids.push_back(BillboardObject("RightAds", bx, bz, "billboard_right"));
  kids.push_back(Json{{"name", "LeftPos"}, {"position", Arr(At(-kRocketX, kRocketY, kRocketZ))}});
  kids.push_back(Json{{"name", "RightPos"}, {"position", Arr(At(kRocketX, kRocketY, kRocketZ))}});
  kids.push_back(Json{{"name", "RightPos2"}, {"position", Arr(At(kRocketX, kRocket2Y, kRocket2Z))}});
  group["components"].push_back(Json{{"type", "AdmixBannerController"},
                                     {"Rocket", Ref("AdSurfaces/Rocket")},
                                     {"Balloon", Ref("AdSurfaces/Balloon")},
                                     {"LeftAds", Ref("AdSurfaces/LeftAds")},
                                     {"RightAds", Ref("AdSurfaces/RightAds")},
                                     {"leftPos", Ref("AdSurfaces/LeftPos")},
                                     {"rightPos", Ref("AdSurfaces/RightPos")},
                                     {"rightPos2", Ref("AdSurfaces/RightPos2")}});
  return group;
}

// A map template. The position parent is turned to face the player, so a position's local -z (where a
// box stands) points toward the gun; the positions themselves sit at their world coordinates.
Json MapTemplate(const MapDef& m) {
  Json positions = Json::array();
  Json refs = Json::array();
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vector3& p = m.positions[i];
    const std::string name = "EnemyPos" + std::to_string(i);
    positions.push_back(Json{{"name", name}, {"position", Arr({-p.x, p.y, -p.z})}});
    refs.push_back(Json{{"ref", "EnemyPositions/" + name}});
  }
  double depth = 0;
  for (const Vector3& p : m.positions) depth = std::min<double>(depth, p.z);
  Json children = Json::array();
  Json ground = Visual("Ground", {0, kGroundY - 0.2, -20}, "Box", {90, 0.4, 90}, m.ground);
  ground["tag"] = "StageBase";
  children.push_back(ground);
  // The floor and kill zone: figures and balloons that reach it are gone.
  children.push_back(Json{{"name", "Floor"},
                          {"tag", "Bottom"},
                          {"position", Arr({0, kGroundY - 0.5, -20})},
                          {"components", Json::array({Json{{"type", "BoxCollider"}, {"size", Arr({90, 1, 90})}}})}});
  Json scenery{{"name", "Scenery"}, {"tag", "StageBase"}, {"children", Json::array()}};
  for (size_t i = 0; i < m.props.size(); ++i)
    scenery["children"].push_back(PropObject(m.props[i], static_cast<int>(i)));
  children.push_back(scenery);
  children.push_back(AdSurfaces(m));
  children.push_back(Json{{"name", "EnemyPositions"}, {"rotation", Json::array({0, 180, 0})}, {"children", positions}});
  children.push_back(Json{{"name", "SpecialPos"}, {"position", Arr(At(0, 0, depth - 3))}});
  Json component{{"type", "LevelMap"},
                 {"posParent", Json{{"ref", "EnemyPositions"}}},
                 {"enemyPos", refs},
                 // The positions are written here directly, so the authoring input stays empty.
                 {"enemyCors", Json::array()},
                 {"specialPos", Json{{"ref", "SpecialPos"}}}};
  return Json{{"type", "Template"},
              {"root", Json{{"name", m.name}, {"components", Json::array({component})}, {"children", children}}}};
}

struct Record {
  int level = 0;
  int map = -1;
  std::vector<int> enemy;
  int boss = -1;
  std::vector<int> box;
  int total = 0;
};

// Enemies of a normal level: a base that grows fast early and levels off near 7, a climb within each
// block, a breather after each boss, and a little variety later on.
int EnemyCount(int level, XorShift32& rng) {
  if (level <= 2) return level;
  const int block = (level - 1) / 5;
  const int step = (level - 1) % 5;  // 0..3; 4 is the boss
  static const int kClimb[4] = {0, 1, 1, 2};
  const double base = 1.0 + 6.0 * (1.0 - std::exp(-block / 10.0));
  int n = static_cast<int>(std::lround(base)) + kClimb[step];
  if (level > 30 && rng.Value() < 0.3) n += rng.Value() < 0.5 ? -1 : 1;
  return std::clamp(n, 1, 10);
}

int BoxCount(int level, int total, XorShift32& rng) {
  if (level < kBoxesFrom || total < 2) return 0;
  int boxes = level < 25 ? (rng.Value() < 0.5 ? 1 : 0) : 1 + (level >= 60 ? 1 : 0) + (level >= 120 ? 1 : 0);
  if (level >= 25 && rng.Value() < 0.25) boxes = std::max(0, boxes - 1);
  return std::min(boxes, total - 1);
}

// Which template each enemy is, as counts per template index (one entry per kind unlocked so far).
std::vector<int> Mix(int level, int total, XorShift32& rng) {
  int kinds = 0;
  while (kinds < kEnemyTemplates && level >= kJoinsAt[kinds]) ++kinds;
  // Shares: the light figure fades from all of them to a sixth; each newer kind grows from a tenth
  // when it joins to its ceiling.
  const auto grow = [level](int from, double start, double ceiling) {
    return level < from ? 0.0 : std::min(ceiling, start + (level - from) * 0.006);
  };
  const double weights[kEnemyTemplates] = {std::max(0.15, 1.0 - (level - 1) * 0.02), grow(kJoinsAt[1], 0.3, 0.35),
                                           grow(kJoinsAt[2], 0.15, 0.25), grow(kJoinsAt[3], 0.1, 0.25)};
  double sum = 0;
  for (int k = 0; k < kinds; ++k) sum += weights[k];
  std::vector<int> counts(static_cast<size_t>(kinds), 0);
  for (int i = 0; i < total; ++i) {
    double r = rng.Value() * sum;
    int kind = 0;
    while (kind < kinds - 1 && r >= weights[kind]) r -= weights[kind++];
    ++counts[static_cast<size_t>(kind)];
  }
  // A kind shows up on the level that brings it in.
  const int newest = kinds - 1;
  if (newest > 0 && level == kJoinsAt[newest] && counts[static_cast<size_t>(newest)] == 0) {
    for (int k = 0; k < newest; ++k)
      if (counts[static_cast<size_t>(k)] > 0) {
        --counts[static_cast<size_t>(k)];
        ++counts[static_cast<size_t>(newest)];
        break;
      }
  }
  return counts;
}

std::vector<Record> Records(const std::vector<MapDef>& maps) {
  XorShift32 rng(0x1E7E15u);
  const int normalMaps = static_cast<int>(maps.size()) - 1;
  std::vector<Record> out;
  int previousMap = 0;
  for (int level = 1; level <= kLevels; ++level) {
    Record r;
    r.level = level;
    if (level % 5 == 0) {
      r.boss = level / 5 - 1;
      r.total = 1;
      out.push_back(r);
      continue;
    }
    r.total = EnemyCount(level, rng);
    // Early levels stay on the first maps; later ones pick any map with room to spare.
    const int reach = level <= 10 ? 2 : level <= 25 ? 4 : normalMaps;
    std::vector<int> candidates;
    for (int m = 1; m <= reach; ++m) {
      const int room = static_cast<int>(maps[static_cast<size_t>(m - 1)].positions.size());
      if (room >= r.total + (level > 10 ? 2 : 0) && m != previousMap) candidates.push_back(m);
    }
    if (candidates.empty())
      for (int m = 1; m <= normalMaps; ++m)
        if (static_cast<int>(maps[static_cast<size_t>(m - 1)].positions.size()) >= r.total) candidates.push_back(m);
    r.map = candidates[static_cast<size_t>(rng.Range(0, static_cast<int>(candidates.size())))];
    previousMap = r.map;
    r.enemy = Mix(level, r.total, rng);
    // Box positions never use index 0: a 0 in the list ends the boxes placed.
    const int positions = static_cast<int>(maps[static_cast<size_t>(r.map - 1)].positions.size());
    const int boxes = BoxCount(level, r.total, rng);
    while (static_cast<int>(r.box.size()) < boxes) {
      const int v = rng.Range(1, positions);
      if (std::find(r.box.begin(), r.box.end(), v) == r.box.end()) r.box.push_back(v);
    }
    out.push_back(r);
  }
  return out;
}

Json RecordJson(const Record& r) {
  return Json{{"type", "LevelInfo"},     {"Level", r.level},     {"Map", r.map},
              {"Enemy", r.enemy},        {"Boss", r.boss},       {"Box", r.box},
              {"Rocket", Json::array()}, {"TotalEnemy", r.total}};
}

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-levelgen", "RESOURCES_DIR",
                  "Writes Maps/LevelMap{1..7}.json, Maps/LevelMapBoss.json and _Data/Level{1..200}.json under\n"
                  "RESOURCES_DIR (normally content/resources). The output is the same on every run."};
  return Run(tool, argc, argv, [](const std::vector<fs::path>&, Files& out) {
    const std::vector<MapDef> maps = Maps();
    for (const MapDef& m : maps) CheckSpacing(m, out);
    for (const MapDef& m : maps) out.Add("Maps/" + m.name + ".json", JsonText(MapTemplate(m), JsonStyle::Spaced));
    for (const Record& r : Records(maps))
      out.Add("_Data/Level" + std::to_string(r.level) + ".json", JsonText(RecordJson(r), JsonStyle::Spaced));
  });
}
