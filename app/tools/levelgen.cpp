// drumlin-levelgen: writes the level maps and the level records.
//
//   drumlin-levelgen RESOURCES_DIR
//
// Writes RESOURCES_DIR/Maps/LevelMap{1..7}.json and Maps/LevelMapBoss.json (map templates with their
// numbered enemy positions and scenery) and RESOURCES_DIR/_Data/Level{1..200}.json (one record per
// level). Randomness comes from a fixed-seed generator, so running it again gives identical files.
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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr int kLevels = 200;
// Enemy templates, in the order of LevelMapManager's list in Scene/LevelMap.json: the light classic
// figure, the classic figure, the phase-2 figure and the tall figure, and the level each joins at.
constexpr int kEnemyTemplates = 4;
constexpr int kJoinsAt[kEnemyTemplates] = {1, 4, 8, 16};
constexpr int kBoxesFrom = 11;
// Positions closer than this on the ground plane would let two figures overlap.
constexpr double kMinSpacing = 2.0;

// xorshift32: tiny, and identical on every platform for a given seed.
class Rng {
 public:
  explicit Rng(uint32_t seed) : _state(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return _state;
  }
  // Uniform in [lo, hi).
  int Range(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo)); }
  double Value() { return (Next() >> 8) / 16777216.0; }

 private:
  uint32_t _state;
};

struct Vec3 {
  double x, y, z;
};

struct Prop {
  enum Kind { Tree, Rock, Pillar, Bush } kind;
  double x, z, scale;
};

struct MapDef {
  std::string name;
  std::string ground;  // material of the ground plate
  std::vector<Vec3> positions;  // world positions, play area along -z
  std::vector<Prop> props;
};

double Round2(double v) {
  const double r = std::round(v * 100.0) / 100.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

Json Arr(Vec3 v) { return Json::array({Round2(v.x), Round2(v.y), Round2(v.z)}); }

// A row of positions evenly spread across x at one depth and height.
void Row(std::vector<Vec3>& out, int count, double halfWidth, double y, double z) {
  for (int i = 0; i < count; ++i) {
    const double x = count == 1 ? 0.0 : -halfWidth + 2.0 * halfWidth * i / (count - 1);
    out.push_back({x, y, z});
  }
}

// An arc around the player, `count` positions `stepDeg` apart, centred straight ahead.
void Arc(std::vector<Vec3>& out, int count, double radius, double stepDeg, double y) {
  for (int i = 0; i < count; ++i) {
    const double a = (i - (count - 1) / 2.0) * stepDeg * 3.14159265358979 / 180.0;
    out.push_back({radius * std::sin(a), y, -radius * std::cos(a)});
  }
}

// Scenery around the play area, never where the figures stand.
std::vector<Prop> Scenery(Rng& rng, int count) {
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
  Rng rng(0x51A9E5u);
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
    m.positions = {{0, 0, -9},          {-1.8, 0.4, -11},  {1.8, 0.4, -11}, {-3.4, 0.8, -13}, {3.4, 0.8, -13},
                   {-4.6, 1.2, -15.5}, {4.6, 1.2, -15.5}, {-1.5, 2, -16.5}, {1.5, 2, -16.5}};
    maps.push_back(m);
  }
  {
    MapDef m{"LevelMap4", "Materials/Stage/Stone", {}, {}};
    m.positions = {{0, 0, -9.5},   {-2.6, 0.6, -11}, {2.6, 0.6, -11}, {-5, 1.2, -13},  {5, 1.2, -13},
                   {-1.3, 1.8, -14}, {1.3, 1.8, -14}, {-3.6, 2.4, -17}, {3.6, 2.4, -17}, {0, 3, -19}};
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

bool SpacingOk(const MapDef& m) {
  for (size_t i = 0; i < m.positions.size(); ++i)
    for (size_t j = i + 1; j < m.positions.size(); ++j) {
      const double dx = m.positions[i].x - m.positions[j].x, dz = m.positions[i].z - m.positions[j].z;
      if (std::sqrt(dx * dx + dz * dz) < kMinSpacing - 1e-9) {
        std::fprintf(stderr, "drumlin-levelgen: %s positions %zu and %zu are closer than %.1f\n", m.name.c_str(), i,
                     j, kMinSpacing);
        return false;
      }
    }
  return true;
}

Json Solid(const std::string& name, const char* shape, Vec3 size, Vec3 pos, const std::string& material) {
  return Json{{"name", name},
              {"position", Arr(pos)},
              {"components", Json::array({Json{{"type", "MeshFilter"}, {"shape", shape}, {"size", Arr(size)}},
                                          Json{{"type", "MeshRenderer"}, {"materials", Json::array({material})}}})}};
}

// Well below the player's box, so a figure walking up to the player never touches the kill floor first.
constexpr double kGroundY = -6.0;

Json PropObject(const Prop& p, int index) {
  const std::string name = "Prop" + std::to_string(index);
  const double s = p.scale;
  Json o{{"name", name}, {"tag", "StageBase"}, {"position", Arr({p.x, kGroundY, p.z})}, {"children", Json::array()}};
  auto& kids = o["children"];
  switch (p.kind) {
    case Prop::Tree:
      kids.push_back(Solid("Trunk", "Cylinder", {0.5 * s, 3.0 * s, 0.5 * s}, {0, 1.5 * s, 0}, "Materials/Stage/Wood"));
      kids.push_back(Solid("Crown", "Sphere", {2.6 * s, 2.4 * s, 2.6 * s}, {0, 3.6 * s, 0}, "Materials/Stage/Leaf"));
      break;
    case Prop::Rock:
      kids.push_back(Solid("Rock", "Sphere", {2.2 * s, 1.3 * s, 1.8 * s}, {0, 0.4 * s, 0}, "Materials/Stage/Rock"));
      break;
    case Prop::Pillar:
      kids.push_back(Solid("Column", "Cylinder", {0.9 * s, 5.0 * s, 0.9 * s}, {0, 2.5 * s, 0}, "Materials/Stage/Rock"));
      kids.push_back(Solid("Cap", "Box", {1.4 * s, 0.4 * s, 1.4 * s}, {0, 5.2 * s, 0}, "Materials/Stage/Rock"));
      break;
    case Prop::Bush:
      kids.push_back(Solid("Bush", "Sphere", {1.6 * s, 1.1 * s, 1.6 * s}, {0, 0.45 * s, 0}, "Materials/Stage/Leaf"));
      break;
  }
  for (auto& k : kids) k["tag"] = "StageBase";
  return o;
}

// A map template. The position parent is turned to face the player, so a position's local -z (where a
// box stands) points toward the gun; the positions themselves sit at their world coordinates.
Json MapTemplate(const MapDef& m) {
  Json positions = Json::array();
  Json refs = Json::array();
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3& p = m.positions[i];
    const std::string name = "EnemyPos" + std::to_string(i);
    positions.push_back(Json{{"name", name}, {"position", Arr({-p.x, p.y, -p.z})}});
    refs.push_back(Json{{"ref", "EnemyPositions/" + name}});
  }
  double depth = 0;
  for (const Vec3& p : m.positions) depth = std::min(depth, p.z);
  Json children = Json::array();
  Json ground = Solid("Ground", "Box", {90, 0.4, 90}, {0, kGroundY - 0.2, -20}, m.ground);
  ground["tag"] = "StageBase";
  children.push_back(ground);
  // The floor and kill zone: figures and balloons that reach it are gone.
  children.push_back(Json{{"name", "Floor"},
                          {"tag", "Bottom"},
                          {"position", Arr({0, kGroundY - 0.5, -20})},
                          {"components", Json::array({Json{{"type", "BoxCollider"}, {"size", Arr({90, 1, 90})}}})}});
  Json scenery{{"name", "Scenery"}, {"tag", "StageBase"}, {"children", Json::array()}};
  for (size_t i = 0; i < m.props.size(); ++i) scenery["children"].push_back(PropObject(m.props[i], static_cast<int>(i)));
  children.push_back(scenery);
  children.push_back(Json{{"name", "EnemyPositions"}, {"rotation", Json::array({0, 180, 0})}, {"children", positions}});
  children.push_back(Json{{"name", "SpecialPos"}, {"position", Arr({0, 0, depth - 3})}});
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
int EnemyCount(int level, Rng& rng) {
  if (level <= 2) return level;
  const int block = (level - 1) / 5;
  const int step = (level - 1) % 5;  // 0..3; 4 is the boss
  static const int kClimb[4] = {0, 1, 1, 2};
  const double base = 1.0 + 6.0 * (1.0 - std::exp(-block / 10.0));
  int n = static_cast<int>(std::lround(base)) + kClimb[step];
  if (level > 30 && rng.Value() < 0.3) n += rng.Value() < 0.5 ? -1 : 1;
  return std::clamp(n, 1, 10);
}

int BoxCount(int level, int total, Rng& rng) {
  if (level < kBoxesFrom || total < 2) return 0;
  int boxes = level < 25 ? (rng.Value() < 0.5 ? 1 : 0) : 1 + (level >= 60 ? 1 : 0) + (level >= 120 ? 1 : 0);
  if (level >= 25 && rng.Value() < 0.25) boxes = std::max(0, boxes - 1);
  return std::min(boxes, total - 1);
}

// Which template each enemy is, as counts per template index (one entry per kind unlocked so far).
std::vector<int> Mix(int level, int total, Rng& rng) {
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
  Rng rng(0x1E7E15u);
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

std::string IntList(const std::vector<int>& v) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
  return s + "]";
}

std::string RecordText(const Record& r) {
  return "{\n  \"type\": \"LevelInfo\",\n  \"Level\": " + std::to_string(r.level) + ",\n  \"Map\": " +
         std::to_string(r.map) + ",\n  \"Enemy\": " + IntList(r.enemy) + ",\n  \"Boss\": " + std::to_string(r.boss) +
         ",\n  \"Box\": " + IntList(r.box) + ",\n  \"Rocket\": [],\n  \"TotalEnemy\": " + std::to_string(r.total) +
         "\n}\n";
}

// One line for a value without nested objects or arrays of them, else one entry per line: short files
// that read well in a diff.
std::string Inline(const Json& j) {
  if (j.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + Inline(j[i]);
    return s + "]";
  }
  if (j.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      s += (first ? "" : ", ") + Json(it.key()).dump() + ": " + Inline(it.value());
      first = false;
    }
    return s + "}";
  }
  return j.dump();
}

bool IsFlat(const Json& j) {
  if (!j.is_structured()) return true;
  for (const auto& v : j)
    if (v.is_structured() && !(j.is_object() && v.is_array() && IsFlat(v)) &&
        !(j.is_array() && v.is_object() && IsFlat(v)) && !(j.is_array() && v.is_array() && IsFlat(v)))
      return false;
  return Inline(j).size() <= 110;
}

std::string Pretty(const Json& j, int indent = 0) {
  if (IsFlat(j)) return Inline(j);
  const std::string pad(static_cast<size_t>(indent + 2), ' ');
  const std::string close(static_cast<size_t>(indent), ' ');
  std::string s = j.is_array() ? "[\n" : "{\n";
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    s += first ? "" : ",\n";
    first = false;
    s += pad;
    if (j.is_object()) s += Json(it.key()).dump() + ": ";
    s += Pretty(it.value(), indent + 2);
  }
  return s + "\n" + close + (j.is_array() ? "]" : "}");
}

bool Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "drumlin-levelgen: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

void Usage(FILE* to) {
  std::fputs("usage: drumlin-levelgen RESOURCES_DIR\n"
             "Writes Maps/LevelMap{1..7}.json, Maps/LevelMapBoss.json and _Data/Level{1..200}.json under\n"
             "RESOURCES_DIR (normally content/resources). The output is the same on every run.\n",
             to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    Usage(stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '\0') {
    Usage(stderr);
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code ec;
  for (const char* sub : {"Maps", "_Data"}) {
    fs::create_directories(root / sub, ec);
    if (ec) {
      std::fprintf(stderr, "drumlin-levelgen: cannot create %s: %s\n", (root / sub).c_str(), ec.message().c_str());
      return 1;
    }
  }
  const std::vector<MapDef> maps = Maps();
  for (const MapDef& m : maps)
    if (!SpacingOk(m)) return 1;

  for (const MapDef& m : maps)
    if (!Write(root / "Maps" / (m.name + ".json"), Pretty(MapTemplate(m)) + "\n")) return 1;
  for (const Record& r : Records(maps))
    if (!Write(root / "_Data" / ("Level" + std::to_string(r.level) + ".json"), RecordText(r))) return 1;
  std::printf("drumlin-levelgen: wrote %zu maps and %d level records under %s\n", maps.size(), kLevels, root.c_str());
  return 0;
}
