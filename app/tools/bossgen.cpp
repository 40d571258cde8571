// drumlin-bossgen: writes the boss figures and what they are drawn with.
//
//   drumlin-bossgen RESOURCES_DIR
//
// Under RESOURCES_DIR (content/resources) it writes:
//   Bosses/Boss_Giant.json, Boss_Golem.json            (classic bosses: balloon parts and rings)
//   Bosses/Boss_Jelly.json, Boss_Colossus.json         (bosses made of small balloons with heart groups)
//   Bosses/Materials/*.json, Bosses/Meshes/Heart.json  (figure materials, the heart balloon's shape)
//   Materials/Combat/RocketBoss*.json                  (each boss's rocket skin, with an emission colour)
//   Textures/Boss/*.png                                (health-bar fills, the golem's face)
//
// A boss stands at the boss map's position, turned to face the gun: its front is its local -z, so every
// balloon sits on the -z side of the part it covers. Launch points stay within 1.2 units of the figure's
// middle: a rocket homes on the box almost straight at the gun, so one that starts (or darts) much
// farther out flies its whole way along the edge of the view, where no touch sends a bullet after it. Classic bosses follow the part names the boss code
// looks for ("StandAloneBalloon…", "…_BalloonRing", "pelvis_BalloonRing", "dau_boss…"). A small-balloon
// boss is split into heart groups: each group object holds its balloons under its first child and its
// heart balloon after them, and popping the heart pops the group. Small balloons carry no rigid body, so
// each is a static collider of its own and switching one off never rebuilds a compound body. The tool
// checks that no two balloons overlap and that each boss has the balloon count it was designed for, and
// the output is the same on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/tools/lib/Image.h"
#include "app/tools/lib/Objects.h"
#include "app/tools/lib/Tool.h"

using namespace tools;
using engine::kPi;

namespace {

std::string Join(const std::string& parent, const std::string& name) { return parent.empty() ? name : parent + "/" + name; }

// --- Materials --------------------------------------------------------------------------------

const std::vector<MaterialSpec> kMaterials = {
    {"Bosses/Materials/GolemStone", "Lit", {0.46f, 0.48f, 0.52f, 1}, 0.15f},
    {"Bosses/Materials/GolemMoss", "Lit", {0.33f, 0.55f, 0.28f, 1}, 0.1f},
    {"Bosses/Materials/GolemFace", "Unlit", {1, 1, 1, 1}, -1, {0, 0, 0, 0}, "Textures/Boss/GolemFace"},
    {"Bosses/Materials/GolemRing", "Lit", {0.2f, 0.75f, 0.85f, 1}, 0.7f},
    {"Bosses/Materials/JellyBody", "Lit", {0.62f, 0.4f, 0.86f, 1}, 0.8f},
    {"Bosses/Materials/JellyTentacle", "Lit", {0.78f, 0.55f, 0.93f, 1}, 0.6f},
    {"Bosses/Materials/EyeWhite", "Unlit", {0.97f, 0.97f, 0.95f, 1}},
    {"Bosses/Materials/EyeDark", "Unlit", {0.08f, 0.08f, 0.12f, 1}},
    {"Bosses/Materials/ColossusArmour", "Lit", {0.24f, 0.29f, 0.4f, 1}, 0.55f},
    {"Bosses/Materials/ColossusJoint", "Lit", {0.14f, 0.15f, 0.19f, 1}, 0.3f},
    {"Bosses/Materials/ColossusVisor", "Unlit", {1.0f, 0.86f, 0.2f, 1}},
    {"Bosses/Materials/Heart", "Lit", {1.0f, 0.28f, 0.5f, 1}, 0.9f},
    {"Bosses/Materials/MainHeart", "Lit", {0.9f, 0.05f, 0.12f, 1}, 0.95f, {1.0f, 0.15f, 0.2f, 1}},
    {"Materials/Combat/RocketBossGiant", "Lit", {0.98f, 0.55f, 0.15f, 1}, 0.6f, {1.0f, 0.5f, 0.1f, 1}},
    {"Materials/Combat/RocketBossGolem", "Lit", {0.2f, 0.8f, 0.9f, 1}, 0.6f, {0.1f, 0.85f, 1.0f, 1}},
    {"Materials/Combat/RocketBossJelly", "Lit", {0.95f, 0.4f, 0.85f, 1}, 0.6f, {1.0f, 0.3f, 0.9f, 1}},
    {"Materials/Combat/RocketBossColossus", "Lit", {0.95f, 0.85f, 0.2f, 1}, 0.6f, {1.0f, 0.8f, 0.1f, 1}},
};

const std::vector<std::string> kBalloonColours = {"Red", "Yellow", "Blue", "Green", "Orange", "Pink", "Purple"};
std::string BalloonMat(const std::string& colour) { return "Materials/Enemy/Balloon_" + colour; }

// --- Objects ----------------------------------------------------------------------------------

Json Kinematic(float mass) { return Json{{"type", "Rigidbody"}, {"mass", mass}, {"useGravity", false}, {"isKinematic", true}}; }

// Balloons are a little taller than wide.
constexpr float kBalloonStretch = 1.12f;

// Every balloon centre and radius written for one boss, in the figure's space, to check for overlaps.
struct Placed {
  std::string name;
  Vector3 centre;
  float radius;
};

// --- Health bar -------------------------------------------------------------------------------

constexpr int kBarW = 128, kBarH = 16;

// The boss's own bar, on a canvas of its own under the boss: under the level gauge, with the boss's name
// over it. The fill sprites are grey so that the bar's gradient tints them.
Json HealthBarObject(const std::string& title) {
  Json bar = Object("BossHealthBar", {});
  bar.erase("position");
  bar["components"] = Json::array(
      {Json{{"type", "Canvas"}, {"sortingOrder", -1}},
       Json{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {0, 0}}, {"sizeDelta", {0, 0}}},
       Json{{"type", "HealthBar"},
            {"fill", Ref("BossHealthBar/Frame/Fill")},
            {"fillColorSprites", {"Textures/Boss/BarFull", "Textures/Boss/BarDamaged", "Textures/Boss/BarCritical"}},
            {"gradient", {{"keys", Json::array({Json{{"time", 0}, {"color", "#e53b2c"}}, Json{{"time", 0.5}, {"color", "#f2c230"}},
                                                Json{{"time", 1}, {"color", "#48c04a"}}})}}}}});
  Json label = Object("Title", {});
  label.erase("position");
  label.erase("children");
  label["components"] = Json::array(
      {Json{{"type", "RectTransform"}, {"anchorMin", {0.5, 1}}, {"anchorMax", {0.5, 1}}, {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {0, -168}}, {"sizeDelta", {440, 26}}},
       Json{{"type", "Text"}, {"text", title}, {"color", "#ffffff"}, {"fontSize", 22}}});
  Json frame = Object("Frame", {});
  frame.erase("position");
  frame["components"] = Json::array(
      {Json{{"type", "RectTransform"}, {"anchorMin", {0.5, 1}}, {"anchorMax", {0.5, 1}}, {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {0, -194}}, {"sizeDelta", {440, 26}}},
       Json{{"type", "Image"}, {"color", "#1a1a1acc"}}});
  Json fill = Object("Fill", {});
  fill.erase("position");
  fill.erase("children");
  fill["components"] = Json::array(
      {Json{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {0, 0}}, {"sizeDelta", {-6, -6}}},
       Json{{"type", "Image"}, {"sprite", "Textures/Boss/BarFull"}, {"color", "#48c04a"}}});
  frame["children"].push_back(std::move(fill));
  bar["children"].push_back(std::move(label));
  bar["children"].push_back(std::move(frame));
  return bar;
}

Json BossRoot(const std::string& name, bool newBoss, const std::vector<Vector3>& launchPoints, const std::string& rocketMat) {
  Json root = Object(name, {});
  root.erase("position");
  Json boss{{"type", "Boss"}, {"_bossRoot", Ref("Figure")}};
  if (newBoss) boss["NewBoss"] = true;
  boss["health_level"] = 0;
  boss["_spine"] = Ref("Figure/Spine");
  boss["_HealthBar"] = Ref("BossHealthBar");
  Json sources = Json::array();
  for (size_t i = 0; i < launchPoints.size(); ++i) sources.push_back(Ref("RocketSource" + std::to_string(i)));
  boss["rocketSourceList"] = sources;
  boss["_rocketMat"] = rocketMat;
  root["components"].push_back(boss);
  return root;
}

void AddLaunchPoints(Json& root, const std::vector<Vector3>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    Json p = Object("RocketSource" + std::to_string(i), points[i]);
    p.erase("components");
    p.erase("children");
    root["children"].push_back(std::move(p));
  }
}

// --- Classic bosses ---------------------------------------------------------------------------

class ClassicBuilder {
 public:
  explicit ClassicBuilder(std::vector<Placed>& placed) : _placed(placed) {}

  // A single balloon part at `centre` (relative to `parent`, whose figure-space origin is `origin`).
  Json StandAlone(const std::string& parentPath, Vector3 origin, const std::string& suffix, Vector3 centre, float radius) {
    const std::string name = "StandAloneBalloon_" + suffix;
    const std::string path = Join(parentPath, name);
    Json b = Object(name, centre, "EnemyPart");
    b.erase("children");
    AddMesh(b, "Sphere", {2 * radius, 2 * radius * kBalloonStretch, 2 * radius}, NextColour());
    b["components"].push_back(Json{{"type", "SphereCollider"}, {"radius", radius}});
    b["components"].push_back(Kinematic(0.1f));
    b["components"].push_back(Json{{"type", "Balloon"}, {"_meshRenderers", Json::array({Ref(path)})}});
    _placed.push_back({path, origin + centre, radius});
    return b;
  }

  // A ring of `count` balloons around a limb: shooting the ring pops them all. The ring's own collider
  // is a thin plate across the ring's face.
  Json Ring(const std::string& parentPath, const std::string& part, Vector3 centre, float ringRadius, int count,
            float balloonRadius, const std::string& ringMaterial, std::vector<Json> decorations = {}, float phase = 0) {
    const std::string name = part + "_BalloonRing";
    const std::string path = Join(parentPath, name);
    Json r = Object(name, centre, "EnemyPart");
    const float plate = 2 * (ringRadius - balloonRadius) + 0.2f;
    r["components"].push_back(Json{{"type", "BoxCollider"}, {"size", Arr({plate, plate, 0.3f})}});
    r["components"].push_back(Kinematic(0.5f));
    r["components"].push_back(Json{{"type", "Balloon"}, {"_meshRenderers", Json::array({Ref(path + "/RingMesh")})}});
    r["children"].push_back(Visual("RingMesh", {0, 0, 0.2f}, "Cylinder", {2 * ringRadius, 0.3f, 2 * ringRadius},
                                   ringMaterial, {90, 0, 0}));
    for (int k = 0; k < count; ++k) {
      const float a = phase * kPi / 180.0f + 2 * kPi * static_cast<float>(k) / static_cast<float>(count);
      const Vector3 at{ringRadius * std::cos(a), ringRadius * std::sin(a), -0.3f};
      r["children"].push_back(StandAlone(path, centre, part + std::to_string(k), at, balloonRadius));
    }
    for (Json& d : decorations) r["children"].push_back(std::move(d));
    return r;
  }

 private:
  std::string NextColour() { return BalloonMat(kBalloonColours[_colour++ % kBalloonColours.size()]); }

  std::vector<Placed>& _placed;
  size_t _colour = 0;
};

// The first boss: a tall figure in white with a gold crown, 22 balloons on its chest, shoulders, hips
// and legs, and rings round its head, arms and pelvis. 50 parts in all.
Json Giant(std::vector<Placed>& placed) {
  const std::vector<Vector3> launch = {{-1.2f, 3.0f, -1.6f}, {1.2f, 3.0f, -1.6f}};
  Json root = BossRoot("Boss_Giant", false, launch, "Materials/Combat/RocketBossGiant");
  root["children"].push_back(HealthBarObject("GIANT"));
  Json fig = Object("Figure", {});
  fig.erase("position");
  fig.erase("components");
  Json spine = Object("Spine", {0, 0.5f, 0});
  spine["components"].push_back(Kinematic(20));
  spine["children"].push_back(Visual("Torso", {}, "Box", {3.0f, 4.0f, 1.6f}, "Materials/Enemy/Body"));
  fig["children"].push_back(std::move(spine));
  fig["children"].push_back(Visual("Head", {0, 4.0f, 0}, "Sphere", {2.4f, 2.4f, 2.4f}, "Materials/Enemy/Face"));
  fig["children"].push_back(Visual("ArmL", {-2.4f, 1.2f, 0}, "Box", {1.0f, 3.8f, 1.0f}, "Materials/Enemy/Body", {0, 0, -18}));
  fig["children"].push_back(Visual("ArmR", {2.4f, 1.2f, 0}, "Box", {1.0f, 3.8f, 1.0f}, "Materials/Enemy/Body", {0, 0, 18}));
  fig["children"].push_back(Visual("Pelvis", {0, -1.8f, 0}, "Box", {2.8f, 1.2f, 1.5f}, "Materials/Enemy/Body"));
  fig["children"].push_back(Visual("LegL", {-0.9f, -4.2f, 0}, "Box", {1.1f, 3.8f, 1.1f}, "Materials/Enemy/Body"));
  fig["children"].push_back(Visual("LegR", {0.9f, -4.2f, 0}, "Box", {1.1f, 3.8f, 1.1f}, "Materials/Enemy/Body"));

  ClassicBuilder b(placed);
  std::vector<Vector3> singles;
  for (float y : {-0.15f, 0.95f, 2.05f})  // chest, three rows of three
    for (float x : {-1.0f, 0.0f, 1.0f}) singles.push_back({x, y, -1.1f});
  for (float y : {-3.4f, -4.25f, -5.1f, -5.95f})  // legs
    for (float x : {-0.9f, 0.9f}) singles.push_back({x, y, -1.0f});
  singles.push_back({-1.6f, 2.7f, -1.0f});  // shoulders
  singles.push_back({1.6f, 2.7f, -1.0f});
  singles.push_back({-3.0f, -0.9f, -0.9f});  // hands
  singles.push_back({3.0f, -0.9f, -0.9f});
  singles.push_back({0.0f, 6.1f, -0.6f});  // over the crown
  for (size_t i = 0; i < singles.size(); ++i) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%02zu", i);
    fig["children"].push_back(b.StandAlone("Figure", {}, suffix, singles[i], 0.4f));
  }
  std::vector<Json> headDecor = {
      Visual("dau_boss_Crown", {0, 1.35f, 0.4f}, "Cylinder", {1.1f, 0.7f, 1.1f}, "Materials/Enemy/PharaohGold"),
      Visual("dau_boss_Mask", {0, -0.1f, 0.0f}, "Box", {1.2f, 0.5f, 0.2f}, "Materials/Enemy/Mask")};
  fig["children"].push_back(b.Ring("Figure", "head", {0, 4.0f, -1.5f}, 1.3f, 6, 0.375f, "Materials/Enemy/PharaohGold",
                                   std::move(headDecor)));
  fig["children"].push_back(b.Ring("Figure", "armL", {-2.6f, 1.2f, -1.0f}, 1.2f, 6, 0.375f, "Materials/Enemy/PharaohGold", {}, 30));
  fig["children"].push_back(b.Ring("Figure", "armR", {2.6f, 1.2f, -1.0f}, 1.2f, 6, 0.375f, "Materials/Enemy/PharaohGold", {}, 30));
  fig["children"].push_back(b.Ring("Figure", "pelvis", {0, -1.8f, -1.2f}, 1.2f, 6, 0.375f, "Materials/Enemy/PharaohGold"));
  root["children"].push_back(std::move(fig));
  AddLaunchPoints(root, launch);
  return root;
}

// The second boss: a squat stone golem with huge fists, mossy shoulders and a carved face. Balloons run
// in a V down its chest and along its shoulders; rings sit on its fists, its knees, over its brow and
// on its pelvis, with horns on the brow ring. 58 parts in all.
Json Golem(std::vector<Placed>& placed) {
  const std::vector<Vector3> launch = {{-1.2f, -2.0f, -1.8f}, {1.2f, -2.0f, -1.8f}, {0, 4.4f, -1.4f}};
  Json root = BossRoot("Boss_Golem", false, launch, "Materials/Combat/RocketBossGolem");
  root["children"].push_back(HealthBarObject("STONE GOLEM"));
  // Built at the giant's size, then shrunk so that its fists stay on the screen.
  Json fig = Object("Figure", {0, -0.9f, 0});
  fig["scale"] = Arr({0.85f, 0.85f, 0.85f});
  fig.erase("components");
  const std::string stone = "Bosses/Materials/GolemStone", moss = "Bosses/Materials/GolemMoss";
  Json spine = Object("Spine", {0, 0.8f, 0});
  spine["components"].push_back(Kinematic(40));
  spine["children"].push_back(Visual("Chest", {}, "Box", {4.6f, 3.6f, 2.2f}, stone));
  spine["children"].push_back(Visual("Belly", {0, -2.0f, 0}, "Box", {3.4f, 1.6f, 2.0f}, stone));
  fig["children"].push_back(std::move(spine));
  fig["children"].push_back(Visual("Head", {0, 3.55f, -0.2f}, "Box", {1.9f, 1.6f, 1.7f}, "Bosses/Materials/GolemFace",
                                   {0, 180, 0}));
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "L" : "R";
    fig["children"].push_back(Visual("Shoulder" + n, {s * 2.7f, 2.3f, 0}, "Sphere", {2.0f, 1.7f, 2.0f}, moss));
    fig["children"].push_back(Visual("Arm" + n, {s * 3.2f, 0.5f, 0}, "Box", {1.3f, 3.0f, 1.3f}, stone, {0, 0, s * 8}));
    fig["children"].push_back(Visual("Fist" + n, {s * 3.5f, -1.6f, 0}, "Sphere", {2.2f, 2.0f, 2.2f}, stone));
    fig["children"].push_back(Visual("Leg" + n, {s * 1.2f, -3.3f, 0}, "Box", {1.5f, 2.2f, 1.5f}, stone));
    fig["children"].push_back(Visual("Foot" + n, {s * 1.3f, -4.7f, -0.3f}, "Box", {1.9f, 0.7f, 2.2f}, moss));
  }

  ClassicBuilder b(placed);
  std::vector<Vector3> singles;
  for (int i = 0; i < 5; ++i) {  // a V down the chest
    const float y = 2.0f - 0.8f * static_cast<float>(i);
    const float x = 1.6f - 0.4f * static_cast<float>(i);
    singles.push_back({-x, y, -1.5f});
    if (i < 4) singles.push_back({x, y, -1.5f});
  }
  singles.back() = {0.0f, -1.3f, -1.5f};
  for (float x : {-2.2f, -3.1f, 2.2f, 3.1f}) singles.push_back({x, 3.35f, -0.9f});  // shoulders
  for (float x : {-1.1f, 1.1f}) singles.push_back({x, -1.75f, -1.4f});              // belly
  for (size_t i = 0; i < singles.size(); ++i) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%02zu", i);
    fig["children"].push_back(b.StandAlone("Figure", {}, suffix, singles[i], 0.38f));
  }
  const std::string ring = "Bosses/Materials/GolemRing";
  std::vector<Json> horns = {
      Visual("dau_boss_HornL", {-0.85f, 0.45f, 0.5f}, "Capsule", {0.35f, 1.1f, 0.35f}, moss, {0, 0, 30}),
      Visual("dau_boss_HornR", {0.85f, 0.45f, 0.5f}, "Capsule", {0.35f, 1.1f, 0.35f}, moss, {0, 0, -30})};
  fig["children"].push_back(b.Ring("Figure", "brow", {0, 4.95f, -1.0f}, 0.8f, 5, 0.3f, ring, std::move(horns), 90));
  fig["children"].push_back(b.Ring("Figure", "fistL", {-3.5f, -1.6f, -1.4f}, 1.25f, 8, 0.34f, ring));
  fig["children"].push_back(b.Ring("Figure", "fistR", {3.5f, -1.6f, -1.4f}, 1.25f, 8, 0.34f, ring));
  fig["children"].push_back(b.Ring("Figure", "kneeL", {-1.45f, -3.75f, -1.1f}, 0.8f, 5, 0.3f, ring, {}, 90));
  fig["children"].push_back(b.Ring("Figure", "kneeR", {1.45f, -3.75f, -1.1f}, 0.8f, 5, 0.3f, ring, {}, 90));
  fig["children"].push_back(b.Ring("Figure", "pelvis", {0, -2.55f, -1.5f}, 0.7f, 6, 0.26f, ring));
  root["children"].push_back(std::move(fig));
  AddLaunchPoints(root, launch);
  return root;
}

// --- Bosses of small balloons -----------------------------------------------------------------

// One heart group: its balloons (under the group's first child) and its heart balloon.
struct GroupSpec {
  std::string name;
  std::vector<Vector3> balloons;  // figure space
  std::vector<std::string> colours;  // cycled over the balloons
  Vector3 heart;                  // figure space
  bool mainHeart = false;
};

class MiniBuilder {
 public:
  MiniBuilder(std::vector<Placed>& placed, float radius) : _placed(placed), _radius(radius) {}

  Json Group(const GroupSpec& g) {
    const std::string groupPath = "Figure/HeartGroup_" + g.name;
    Json group = Object("HeartGroup_" + g.name, {});
    group.erase("components");
    Json balloons = Object("Balloons", {});
    balloons.erase("components");
    for (size_t i = 0; i < g.balloons.size(); ++i) {
      char name[96];
      std::snprintf(name, sizeof name, "MiniBalloon_%s_%02zu", g.name.c_str(), i);
      const std::string colour = g.colours[i % g.colours.size()];
      balloons["children"].push_back(Mini(groupPath + "/Balloons/" + name, name, g.balloons[i], _radius,
                                          BalloonMat(colour), false, false, ""));
    }
    group["children"].push_back(std::move(balloons));
    const float heartRadius = g.mainHeart ? _radius * 2.0f : _radius * 1.5f;
    group["children"].push_back(Mini(groupPath + "/Heart", "Heart", g.heart, heartRadius,
                                     g.mainHeart ? "Bosses/Materials/MainHeart" : "Bosses/Materials/Heart", true,
                                     g.mainHeart, groupPath));
    return group;
  }

 private:
  Json Mini(const std::string& path, const std::string& name, Vector3 centre, float radius, const std::string& material,
            bool heart, bool mainHeart, const std::string& partParent) {
    Json b = Object(name, centre, "EnemyPart");
    b.erase("children");
    if (heart) {
      b["components"].push_back(Json{{"type", "MeshFilter"}, {"mesh", "Bosses/Meshes/Heart"}});
      b["components"].push_back(Json{{"type", "MeshRenderer"}, {"materials", Json::array({material})}});
      b["scale"] = Arr({radius * 2, radius * 2, radius * 2});
      b["rotation"] = Arr({0, 180, 0});  // the heart's face toward the gun
    } else {
      AddMesh(b, "Sphere", {2 * radius, 2 * radius * kBalloonStretch, 2 * radius}, material);
    }
    // A heart is scaled: its collider is given in its own unit space.
    b["components"].push_back(Json{{"type", "SphereCollider"}, {"radius", heart ? 0.5f : radius}});
    Json mini{{"type", "MiniBalloon"}};
    if (heart) {
      mini["partParent"] = Ref(partParent);
      mini["heartBalloon"] = true;
    }
    if (mainHeart) mini["mainHeartBalloon"] = true;
    b["components"].push_back(mini);
    _placed.push_back({path, centre, radius});
    return b;
  }

  std::vector<Placed>& _placed;
  float _radius;
};

// Balloon centres packed in hexagonal rows over the region of the xy plane where `inside` holds, at
// depth `z(x, y)`.
std::vector<Vector3> Pack(float x0, float x1, float y0, float y1, float spacing, const std::function<bool(float, float)>& inside,
                     const std::function<float(float, float)>& z) {
  std::vector<Vector3> out;
  const float row = spacing * 0.866f;
  int r = 0;
  for (float y = y1; y >= y0 - 1e-4f; y -= row, ++r) {
    const float shift = (r % 2) ? spacing * 0.5f : 0.0f;
    for (float x = x0 + shift; x <= x1 + 1e-4f; x += spacing)
      if (inside(x, y)) out.push_back({x, y, z(x, y)});
  }
  return out;
}

// A pale purple jellyfish: a dome of fifteen balloons round the main heart, and four tentacles of five
// balloons, each with its own heart at the tip. 40 small balloons in all.
Json Jelly(std::vector<Placed>& placed) {
  const std::vector<Vector3> launch = {{-1.2f, 2.2f, -1.8f}, {1.2f, 2.2f, -1.8f}};
  Json root = BossRoot("Boss_Jelly", true, launch, "Materials/Combat/RocketBossJelly");
  root["children"].push_back(HealthBarObject("BALLOON JELLY"));
  Json fig = Object("Figure", {});
  fig.erase("position");
  fig.erase("components");
  Json spine = Object("Spine", {0, 2.4f, 0});
  spine["components"].push_back(Kinematic(20));
  spine["children"].push_back(Visual("Dome", {}, "Sphere", {5.2f, 4.0f, 3.0f}, "Bosses/Materials/JellyBody"));
  spine["children"].push_back(Visual("Skirt", {0, -1.4f, 0}, "Cylinder", {4.6f, 0.5f, 2.8f}, "Bosses/Materials/JellyTentacle"));
  fig["children"].push_back(std::move(spine));
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "L" : "R";
    fig["children"].push_back(Visual("Eye" + n, {s * 0.8f, 1.55f, -1.45f}, "Sphere", {0.7f, 0.8f, 0.3f}, "Bosses/Materials/EyeWhite"));
    fig["children"].push_back(Visual("Pupil" + n, {s * 0.8f, 1.5f, -1.6f}, "Sphere", {0.3f, 0.4f, 0.15f}, "Bosses/Materials/EyeDark"));
  }
  const float tentacleX[] = {-1.8f, -0.6f, 0.6f, 1.8f};
  for (int t = 0; t < 4; ++t)
    fig["children"].push_back(Visual("Tentacle" + std::to_string(t), {tentacleX[t], -1.2f, 0}, "Capsule", {0.45f, 4.6f, 0.45f},
                                     "Bosses/Materials/JellyTentacle", {0, 0, -tentacleX[t] * 4}));

  const float r = 0.3f;
  MiniBuilder b(placed, r);
  // The dome: a ring of ten round the top and five across its rim, the main heart in the middle.
  GroupSpec dome{"Dome", {}, {"Pink", "Purple", "Blue"}, {0, 3.0f, -1.7f}, true};
  for (int k = 0; k < 10; ++k) {
    const float a = kPi * (0.05f + 0.9f * static_cast<float>(k) / 9.0f);
    dome.balloons.push_back({2.15f * std::cos(a), 2.4f + 1.55f * std::sin(a), -1.3f});
  }
  for (int k = 0; k < 5; ++k) dome.balloons.push_back({-1.6f + 0.8f * static_cast<float>(k), 0.5f, -1.8f});
  fig["children"].push_back(b.Group(dome));
  const char* const colours[] = {"Blue", "Green", "Yellow", "Orange"};
  for (int t = 0; t < 4; ++t) {
    GroupSpec g{"Tentacle" + std::to_string(t), {}, {colours[t]}, {}, false};
    for (int k = 0; k < 5; ++k) {
      const float y = 0.0f - 0.72f * static_cast<float>(k);
      g.balloons.push_back({tentacleX[t] + tentacleX[t] * 0.07f * static_cast<float>(k), y, -0.6f});
    }
    g.heart = {tentacleX[t] * 1.4f, -3.85f, -0.7f};
    fig["children"].push_back(b.Group(g));
  }
  root["children"].push_back(std::move(fig));
  AddLaunchPoints(root, launch);
  return root;
}

// A steel colossus covered from head to foot in small balloons, one heart group for each part of it:
// helmet, chest halves, belly, upper and lower arms, thighs and shins. The main heart sits in the
// middle of its chest. 301 small balloons in all.
Json Colossus(std::vector<Placed>& placed) {
  const std::vector<Vector3> launch = {{-1.2f, 3.4f, -1.9f}, {1.2f, 3.4f, -1.9f}, {-1.0f, -1.0f, -1.9f}, {1.0f, -1.0f, -1.9f}};
  Json root = BossRoot("Boss_Colossus", true, launch, "Materials/Combat/RocketBossColossus");
  root["children"].push_back(HealthBarObject("BALLOON COLOSSUS"));
  Json fig = Object("Figure", {});
  fig.erase("position");
  fig.erase("components");
  const std::string armour = "Bosses/Materials/ColossusArmour", joint = "Bosses/Materials/ColossusJoint";
  Json spine = Object("Spine", {0, 1.6f, 0});
  spine["components"].push_back(Kinematic(60));
  spine["children"].push_back(Visual("Chest", {}, "Box", {4.4f, 3.6f, 2.0f}, armour));
  fig["children"].push_back(std::move(spine));
  fig["children"].push_back(Visual("Belly", {0, -0.85f, 0}, "Box", {3.2f, 1.5f, 1.8f}, joint));
  fig["children"].push_back(Visual("Helmet", {0, 4.55f, 0}, "Sphere", {2.6f, 2.4f, 2.2f}, armour));
  fig["children"].push_back(Visual("Neck", {0, 3.5f, 0}, "Cylinder", {1.0f, 0.6f, 1.0f}, joint));
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "L" : "R";
    fig["children"].push_back(Visual("Pauldron" + n, {s * 2.75f, 2.9f, 0}, "Sphere", {1.8f, 1.4f, 1.8f}, armour));
    fig["children"].push_back(Visual("UpperArm" + n, {s * 3.05f, 1.35f, 0}, "Box", {1.2f, 2.4f, 1.2f}, joint));
    fig["children"].push_back(Visual("Forearm" + n, {s * 3.25f, -1.1f, 0}, "Box", {1.3f, 2.6f, 1.3f}, armour));
    fig["children"].push_back(Visual("Thigh" + n, {s * 1.0f, -2.85f, 0}, "Box", {1.4f, 2.2f, 1.4f}, joint));
    fig["children"].push_back(Visual("Shin" + n, {s * 1.05f, -4.95f, 0}, "Box", {1.5f, 2.1f, 1.5f}, armour));
    // The visor glows over the helmet's balloons.
    fig["children"].push_back(Visual("Visor" + n, {s * 0.45f, 4.7f, -1.62f}, "Box", {0.5f, 0.16f, 0.05f},
                                     "Bosses/Materials/ColossusVisor", {0, 0, s * 12}));
  }

  const float r = 0.2f, spacing = 0.4f;
  MiniBuilder b(placed, r);
  auto flat = [](float z) { return [z](float, float) { return z; }; };
  auto rect = [](float x0, float x1, float y0, float y1) {
    return [=](float x, float y) { return x >= x0 - 1e-4f && x <= x1 + 1e-4f && y >= y0 - 1e-4f && y <= y1 + 1e-4f; };
  };
  std::vector<GroupSpec> groups;
  // Helmet: an ellipse, bulging toward the gun; its heart on the brow.
  {
    GroupSpec g{"Helmet", {}, {"Yellow", "Orange"}, {0, 5.75f, -1.55f}, false};
    g.balloons = Pack(-1.3f, 1.3f, 3.6f, 5.5f, spacing,
                      [](float x, float y) { return (x * x) / (1.3f * 1.3f) + ((y - 4.55f) * (y - 4.55f)) / (1.05f * 1.05f) <= 1.0f; },
                      [](float x, float y) { return -1.1f - 0.3f * std::sqrt(std::max(0.0f, 1 - x * x / 1.7f - (y - 4.55f) * (y - 4.55f) / 1.2f)); });
    std::erase_if(g.balloons, [](const Vector3& v) { return std::fabs(v.y - 4.7f) < 0.3f && std::fabs(v.x) > 0.15f && std::fabs(v.x) < 0.8f; });
    groups.push_back(std::move(g));
  }
  // Chest halves round the main heart, then the belly.
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    GroupSpec g{side == 0 ? "ChestL" : "ChestR", {}, {"Red", "Orange", "Red", "Pink"}, {s * 1.6f, 3.55f, -1.35f}, false};
    g.balloons = Pack(side == 0 ? -2.15f : 0.35f, side == 0 ? -0.35f : 2.15f, 0.0f, 3.2f, spacing, [](float, float) { return true; },
                      flat(-1.3f));
    std::erase_if(g.balloons, [s](const Vector3& v) { return (v.x - s * 1.6f) * (v.x - s * 1.6f) + (v.y - 3.55f) * (v.y - 3.55f) < 0.5f; });
    groups.push_back(std::move(g));
  }
  {
    GroupSpec g{"Belly", {}, {"Purple", "Blue"}, {0, -1.95f, -1.35f}, false};
    g.balloons = Pack(-1.5f, 1.5f, -1.55f, -0.35f, spacing, [](float, float) { return true; }, flat(-1.2f));
    groups.push_back(std::move(g));
  }
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "L" : "R";
    GroupSpec upper{"UpperArm" + n, {}, {"Blue", "Green"}, {s * 3.05f, 3.65f, -1.15f}, false};
    upper.balloons = Pack(s * 3.05f - 0.6f, s * 3.05f + 0.6f, 0.3f, 3.1f, spacing, rect(s * 3.05f - 0.6f, s * 3.05f + 0.6f, 0.3f, 3.1f),
                          flat(-0.95f));
    groups.push_back(std::move(upper));
    GroupSpec fore{"Forearm" + n, {}, {"Green", "Yellow"}, {s * 3.25f, -2.75f, -1.15f}, false};
    fore.balloons = Pack(s * 3.25f - 0.65f, s * 3.25f + 0.65f, -2.3f, -0.2f, spacing,
                         rect(s * 3.25f - 0.65f, s * 3.25f + 0.65f, -2.3f, -0.2f), flat(-1.0f));
    groups.push_back(std::move(fore));
    GroupSpec thigh{"Thigh" + n, {}, {"Purple", "Pink"}, {s * 2.05f, -2.85f, -1.1f}, false};
    thigh.balloons = Pack(s * 1.0f - 0.7f, s * 1.0f + 0.7f, -3.85f, -1.9f, spacing, rect(s * 1.0f - 0.7f, s * 1.0f + 0.7f, -3.85f, -1.9f),
                          flat(-1.05f));
    groups.push_back(std::move(thigh));
    GroupSpec shin{"Shin" + n, {}, {"Blue", "Purple"}, {s * 2.15f, -5.2f, -1.1f}, false};
    shin.balloons = Pack(s * 1.05f - 0.75f, s * 1.05f + 0.75f, -6.0f, -4.35f, spacing, rect(s * 1.05f - 0.75f, s * 1.05f + 0.75f, -6.0f, -4.35f),
                         flat(-1.1f));
    groups.push_back(std::move(shin));
  }
  // The core: a small ring round the main heart, whose pop takes the ring with it.
  GroupSpec core{"Core", {}, {"Yellow"}, {0, 1.6f, -1.75f}, true};
  for (int k = 0; k < 8; ++k) {
    const float a = 2 * kPi * static_cast<float>(k) / 8.0f;
    core.balloons.push_back({0.78f * std::cos(a), 1.6f + 0.78f * std::sin(a), -1.5f});
  }
  // The chest packing leaves the middle strip for the core.
  for (GroupSpec& g : groups)
    if (g.name == "ChestL" || g.name == "ChestR")
      std::erase_if(g.balloons, [](const Vector3& v) { return v.x * v.x + (v.y - 1.6f) * (v.y - 1.6f) < 1.3f * 1.3f; });
  groups.push_back(std::move(core));

  // No balloon hides a heart.
  for (GroupSpec& g : groups)
    for (const GroupSpec& h : groups) {
      const float clear = (h.mainHeart ? 2.0f : 1.5f) * r + r;
      std::erase_if(g.balloons, [&](const Vector3& v) { return (v - h.heart).Magnitude() < clear; });
    }
  // The design asks for 301: trim the largest groups' last rows, or report a shortfall.
  constexpr size_t kTarget = 301;
  auto total = [&] {
    size_t n = 0;
    for (const GroupSpec& g : groups) n += g.balloons.size() + 1;
    return n;
  };
  while (total() > kTarget) {
    auto largest = std::max_element(groups.begin(), groups.end(),
                                    [](const GroupSpec& a, const GroupSpec& c) { return a.balloons.size() < c.balloons.size(); });
    largest->balloons.pop_back();
  }
  for (const GroupSpec& g : groups) fig["children"].push_back(b.Group(g));
  root["children"].push_back(std::move(fig));
  AddLaunchPoints(root, launch);
  return root;
}

// --- Images -----------------------------------------------------------------------------------

Color Grey(float v) {
  const auto g = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
  return Bytes(g, g, g);
}

// Full: a clean bar with a highlight along its top. Damaged: notched with slanted dents. Critical:
// heavy dark stripes, a warning look even when tinted.
std::vector<std::pair<std::string, Image>> BarSprites() {
  std::vector<std::pair<std::string, Image>> out;
  auto base = [](int, int y) { return 0.78f + (y < 5 ? 0.22f * (1.0f - static_cast<float>(y) / 5.0f) : 0.0f) -
                                      (y > kBarH - 4 ? 0.18f : 0.0f); };
  Image full(kBarW, kBarH), damaged(kBarW, kBarH), critical(kBarW, kBarH);
  full.Fill([&](int x, int y) { return Grey(base(x, y)); });
  damaged.Fill([&](int x, int y) {
    const bool dent = ((x + y) % 24) < 3;
    return Grey(base(x, y) - (dent ? 0.3f : 0.0f));
  });
  critical.Fill([&](int x, int y) {
    const bool stripe = ((x + y) % 16) < 7;
    return Grey(base(x, y) - (stripe ? 0.42f : 0.0f));
  });
  out.emplace_back("BarFull", std::move(full));
  out.emplace_back("BarDamaged", std::move(damaged));
  out.emplace_back("BarCritical", std::move(critical));
  return out;
}

// The golem's carved face: stone with glowing eyes under a heavy brow and a crack for a mouth.
Image GolemFace() {
  constexpr int n = 32;
  Image im(n, n);
  im.Fill([](int x, int y) {
    const float grain = 0.05f * static_cast<float>(((x * 7 + y * 13) % 5) - 2);
    Color c = Grey(0.5f + grain);
    if (y >= 7 && y <= 9 && x >= 4 && x <= 27) c = Grey(0.3f);  // brow
    for (int eye : {10, 21}) {
      const int dx = x - eye, dy = y - 13;
      if (dx * dx + dy * dy <= 6) c = Bytes(255, 210, 60);
    }
    if (y >= 22 && y <= 23 && x >= 9 && x <= 22 && ((x / 3) % 2 == 0 || y == 22)) c = Grey(0.15f);  // mouth
    return c;
  });
  return im;
}

// Balloons may touch and overlap a little, as a bunch does, but one buried in another would hide it
// from every shot.
void CheckOverlaps(const std::string& boss, const std::vector<Placed>& placed, Files& out) {
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j)
      if ((placed[i].centre - placed[j].centre).Magnitude() < (placed[i].radius + placed[j].radius) * 0.8f)
        out.Problem(boss + ": " + placed[i].name + " overlaps " + placed[j].name);
}

// A heart-shaped balloon in a unit box: two lobes over a turned square, facing +z (the boss turns it).
Json HeartMesh() {
  Json parts = Json::array();
  parts.push_back(Json{{"shape", "Sphere"}, {"size", {0.56, 0.56, 0.5}}, {"position", {-0.2, 0.14, 0}}});
  parts.push_back(Json{{"shape", "Sphere"}, {"size", {0.56, 0.56, 0.5}}, {"position", {0.2, 0.14, 0}}});
  parts.push_back(Json{{"shape", "Box"}, {"size", {0.5, 0.5, 0.4}}, {"position", {0, -0.1, 0}}, {"rotation", {0, 0, 45}}});
  return Json{{"type", "Mesh"}, {"parts", parts}};
}

struct Design {
  const char* name;
  Json (*build)(std::vector<Placed>&);
  size_t balloons;  // balloon parts (classic) or small balloons the design asks for
};

const Design kDesigns[] = {{"Boss_Giant", &Giant, 46}, {"Boss_Golem", &Golem, 52}, {"Boss_Jelly", &Jelly, 40},
                           {"Boss_Colossus", &Colossus, 301}};

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-bossgen", "RESOURCES_DIR",
                  "Writes the boss figures (Bosses/), their materials and rocket skins, and Textures/Boss/ under\n"
                  "RESOURCES_DIR."};
  return Run(tool, argc, argv, [](const std::vector<fs::path>&, Files& out) {
    for (const Design& d : kDesigns) {
      std::vector<Placed> placed;
      const Json root = d.build(placed);
      CheckOverlaps(d.name, placed, out);
      if (placed.size() != d.balloons)
        out.Problem(std::string(d.name) + ": " + std::to_string(placed.size()) + " balloons, the design asks for " +
                    std::to_string(d.balloons));
      out.Add(std::string("Bosses/") + d.name + ".json", JsonText(Json{{"type", "Template"}, {"root", root}}, JsonStyle::Tight));
    }
    out.Add("Bosses/Meshes/Heart.json", JsonText(HeartMesh(), JsonStyle::Tight));
    for (const MaterialSpec& m : kMaterials) out.Add(m.path + ".json", JsonText(MaterialJson(m), JsonStyle::Tight));
    for (const auto& [name, im] : BarSprites()) out.Add("Textures/Boss/" + name + ".png", PngBytes(im));
    out.Add("Textures/Boss/GolemFace.png", PngBytes(GolemFace()));
  });
}
