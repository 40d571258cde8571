#include "app/tools/bossgen/Figures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

using namespace tools;
using engine::kPi;

namespace bossgen {
namespace {

std::string Join(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

const std::vector<std::string> kBalloonColours = {"Red", "Yellow", "Blue", "Green", "Orange", "Pink", "Purple"};
std::string BalloonMat(const std::string& colour) { return "Materials/Enemy/Balloon_" + colour; }

Json Kinematic(float mass) {
  return Json{{"type", "Rigidbody"}, {"mass", mass}, {"useGravity", false}, {"isKinematic", true}};
}

// Balloons are a little taller than wide.
constexpr float kBalloonStretch = 1.12f;

// The figure's spine (the Boss component's `_spine`): a kinematic body.
Json Spine(Vector3 position, float mass) {
  Json spine = Object("Spine", position);
  spine["components"].push_back(Kinematic(mass));
  return spine;
}

// The figure's root, at the boss's own origin.
Json Figure() { return Json{{"name", "Figure"}, {"children", Json::array()}}; }

// --- Classic bosses ---------------------------------------------------------------------------

class ClassicBuilder {
 public:
  explicit ClassicBuilder(std::vector<Placed>& placed) : _placed(placed) {}

  // A single balloon part at `centre` (relative to `parent`, whose figure-space origin is `origin`).
  Json StandAlone(const std::string& parentPath, Vector3 origin, const std::string& suffix, Vector3 centre,
                  float radius) {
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

  // Balloon parts straight under the figure, numbered from 00.
  void Singles(Json& figure, const std::vector<Vector3>& centres, float radius) {
    for (size_t i = 0; i < centres.size(); ++i)
      figure["children"].push_back(StandAlone("Figure", {}, fmt::format("{:02}", i), centres[i], radius));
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
    r["children"].push_back(
        Visual("RingMesh", {0, 0, 0.2f}, "Cylinder", {2 * ringRadius, 0.3f, 2 * ringRadius}, ringMaterial, {90, 0, 0}));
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

}  // namespace

// The first boss: a tall figure in white with a gold crown, 22 balloons on its chest, shoulders, hips
// and legs, and rings round its head, arms and pelvis. 50 parts in all.
Json Giant(std::vector<Placed>& placed) {
  Json fig = Figure();
  Json spine = Spine({0, 0.5f, 0}, 20);
  spine["children"].push_back(Visual("Torso", {}, "Box", {3.0f, 4.0f, 1.6f}, "Materials/Enemy/Body"));
  fig["children"].push_back(std::move(spine));
  fig["children"].push_back(Visual("Head", {0, 4.0f, 0}, "Sphere", {2.4f, 2.4f, 2.4f}, "Materials/Enemy/Face"));
  fig["children"].push_back(
      Visual("ArmL", {-2.4f, 1.2f, 0}, "Box", {1.0f, 3.8f, 1.0f}, "Materials/Enemy/Body", {0, 0, -18}));
  fig["children"].push_back(
      Visual("ArmR", {2.4f, 1.2f, 0}, "Box", {1.0f, 3.8f, 1.0f}, "Materials/Enemy/Body", {0, 0, 18}));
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
  b.Singles(fig, singles, 0.4f);
  std::vector<Json> headDecor = {
      Visual("dau_boss_Crown", {0, 1.35f, 0.4f}, "Cylinder", {1.1f, 0.7f, 1.1f}, "Materials/Enemy/PharaohGold"),
      Visual("dau_boss_Mask", {0, -0.1f, 0.0f}, "Box", {1.2f, 0.5f, 0.2f}, "Materials/Enemy/Mask")};
  fig["children"].push_back(
      b.Ring("Figure", "head", {0, 4.0f, -1.5f}, 1.3f, 6, 0.375f, "Materials/Enemy/PharaohGold", std::move(headDecor)));
  fig["children"].push_back(
      b.Ring("Figure", "armL", {-2.6f, 1.2f, -1.0f}, 1.2f, 6, 0.375f, "Materials/Enemy/PharaohGold", {}, 30));
  fig["children"].push_back(
      b.Ring("Figure", "armR", {2.6f, 1.2f, -1.0f}, 1.2f, 6, 0.375f, "Materials/Enemy/PharaohGold", {}, 30));
  fig["children"].push_back(
      b.Ring("Figure", "pelvis", {0, -1.8f, -1.2f}, 1.2f, 6, 0.375f, "Materials/Enemy/PharaohGold"));
  return fig;
}

// The second boss: a squat stone golem with huge fists, mossy shoulders and a carved face. Balloons run
// in a V down its chest and along its shoulders; rings sit on its fists, its knees, over its brow and
// on its pelvis, with horns on the brow ring. 58 parts in all.
Json Golem(std::vector<Placed>& placed) {
  // Built at the giant's size, then shrunk so that its fists stay on the screen.
  Json fig = Object("Figure", {0, -0.9f, 0});
  fig["scale"] = Arr({0.85f, 0.85f, 0.85f});
  fig.erase("components");
  const std::string stone = "Bosses/Materials/GolemStone", moss = "Bosses/Materials/GolemMoss";
  Json spine = Spine({0, 0.8f, 0}, 40);
  spine["children"].push_back(Visual("Chest", {}, "Box", {4.6f, 3.6f, 2.2f}, stone));
  spine["children"].push_back(Visual("Belly", {0, -2.0f, 0}, "Box", {3.4f, 1.6f, 2.0f}, stone));
  fig["children"].push_back(std::move(spine));
  fig["children"].push_back(
      Visual("Head", {0, 3.55f, -0.2f}, "Box", {1.9f, 1.6f, 1.7f}, "Bosses/Materials/GolemFace", {0, 180, 0}));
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
  b.Singles(fig, singles, 0.38f);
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
  return fig;
}

namespace {

// --- Bosses of small balloons -----------------------------------------------------------------

// One heart group: its balloons (under the group's first child) and its heart balloon.
struct GroupSpec {
  std::string name;
  std::vector<Vector3> balloons;     // figure space
  std::vector<std::string> colours;  // cycled over the balloons
  Vector3 heart;                     // figure space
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
      const std::string name = fmt::format("MiniBalloon_{}_{:02}", g.name, i);
      const std::string colour = g.colours[i % g.colours.size()];
      balloons["children"].push_back(
          Mini(groupPath + "/Balloons/" + name, name, g.balloons[i], _radius, BalloonMat(colour), false, false, ""));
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
std::vector<Vector3> Pack(float x0, float x1, float y0, float y1, float spacing,
                          const std::function<bool(float, float)>& inside,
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

}  // namespace

// A pale purple jellyfish: a dome of fifteen balloons round the main heart, and four tentacles of five
// balloons, each with its own heart at the tip. 40 small balloons in all.
Json Jelly(std::vector<Placed>& placed) {
  Json fig = Figure();
  Json spine = Spine({0, 2.4f, 0}, 20);
  spine["children"].push_back(Visual("Dome", {}, "Sphere", {5.2f, 4.0f, 3.0f}, "Bosses/Materials/JellyBody"));
  spine["children"].push_back(
      Visual("Skirt", {0, -1.4f, 0}, "Cylinder", {4.6f, 0.5f, 2.8f}, "Bosses/Materials/JellyTentacle"));
  fig["children"].push_back(std::move(spine));
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "L" : "R";
    fig["children"].push_back(
        Visual("Eye" + n, {s * 0.8f, 1.55f, -1.45f}, "Sphere", {0.7f, 0.8f, 0.3f}, "Bosses/Materials/EyeWhite"));
    fig["children"].push_back(
        Visual("Pupil" + n, {s * 0.8f, 1.5f, -1.6f}, "Sphere", {0.3f, 0.4f, 0.15f}, "Bosses/Materials/EyeDark"));
  }
  const float tentacleX[] = {-1.8f, -0.6f, 0.6f, 1.8f};
  for (int t = 0; t < 4; ++t)
    fig["children"].push_back(Visual("Tentacle" + std::to_string(t), {tentacleX[t], -1.2f, 0}, "Capsule",
                                     {0.45f, 4.6f, 0.45f}, "Bosses/Materials/JellyTentacle",
                                     {0, 0, -tentacleX[t] * 4}));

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
  return fig;
}

// A steel colossus covered from head to foot in small balloons, one heart group for each part of it:
// helmet, chest halves, belly, upper and lower arms, thighs and shins. The main heart sits in the
// middle of its chest. 301 small balloons in all.
Json Colossus(std::vector<Placed>& placed) {
  Json fig = Figure();
  const std::string armour = "Bosses/Materials/ColossusArmour", joint = "Bosses/Materials/ColossusJoint";
  Json spine = Spine({0, 1.6f, 0}, 60);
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
    g.balloons = Pack(
        -1.3f, 1.3f, 3.6f, 5.5f, spacing,
        [](float x, float y) {
          return (x * x) / (1.3f * 1.3f) + ((y - 4.55f) * (y - 4.55f)) / (1.05f * 1.05f) <= 1.0f;
        },
        [](float x, float y) {
          return -1.1f - 0.3f * std::sqrt(std::max(0.0f, 1 - x * x / 1.7f - (y - 4.55f) * (y - 4.55f) / 1.2f));
        });
    std::erase_if(g.balloons, [](const Vector3& v) {
      return std::fabs(v.y - 4.7f) < 0.3f && std::fabs(v.x) > 0.15f && std::fabs(v.x) < 0.8f;
    });
    groups.push_back(std::move(g));
  }
  // Chest halves round the main heart, then the belly.
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    GroupSpec g{
        side == 0 ? "ChestL" : "ChestR", {}, {"Red", "Orange", "Red", "Pink"}, {s * 1.6f, 3.55f, -1.35f}, false};
    g.balloons = Pack(
        side == 0 ? -2.15f : 0.35f, side == 0 ? -0.35f : 2.15f, 0.0f, 3.2f, spacing, [](float, float) { return true; },
        flat(-1.3f));
    std::erase_if(g.balloons, [s](const Vector3& v) {
      return (v.x - s * 1.6f) * (v.x - s * 1.6f) + (v.y - 3.55f) * (v.y - 3.55f) < 0.5f;
    });
    groups.push_back(std::move(g));
  }
  {
    GroupSpec g{"Belly", {}, {"Purple", "Blue"}, {0, -1.95f, -1.35f}, false};
    g.balloons = Pack(
        -1.5f, 1.5f, -1.55f, -0.35f, spacing, [](float, float) { return true; }, flat(-1.2f));
    groups.push_back(std::move(g));
  }
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const std::string n = side == 0 ? "L" : "R";
    GroupSpec upper{"UpperArm" + n, {}, {"Blue", "Green"}, {s * 3.05f, 3.65f, -1.15f}, false};
    upper.balloons = Pack(s * 3.05f - 0.6f, s * 3.05f + 0.6f, 0.3f, 3.1f, spacing,
                          rect(s * 3.05f - 0.6f, s * 3.05f + 0.6f, 0.3f, 3.1f), flat(-0.95f));
    groups.push_back(std::move(upper));
    GroupSpec fore{"Forearm" + n, {}, {"Green", "Yellow"}, {s * 3.25f, -2.75f, -1.15f}, false};
    fore.balloons = Pack(s * 3.25f - 0.65f, s * 3.25f + 0.65f, -2.3f, -0.2f, spacing,
                         rect(s * 3.25f - 0.65f, s * 3.25f + 0.65f, -2.3f, -0.2f), flat(-1.0f));
    groups.push_back(std::move(fore));
    GroupSpec thigh{"Thigh" + n, {}, {"Purple", "Pink"}, {s * 2.05f, -2.85f, -1.1f}, false};
    thigh.balloons = Pack(s * 1.0f - 0.7f, s * 1.0f + 0.7f, -3.85f, -1.9f, spacing,
                          rect(s * 1.0f - 0.7f, s * 1.0f + 0.7f, -3.85f, -1.9f), flat(-1.05f));
    groups.push_back(std::move(thigh));
    GroupSpec shin{"Shin" + n, {}, {"Blue", "Purple"}, {s * 2.15f, -5.2f, -1.1f}, false};
    shin.balloons = Pack(s * 1.05f - 0.75f, s * 1.05f + 0.75f, -6.0f, -4.35f, spacing,
                         rect(s * 1.05f - 0.75f, s * 1.05f + 0.75f, -6.0f, -4.35f), flat(-1.1f));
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
    auto largest = std::max_element(groups.begin(), groups.end(), [](const GroupSpec& a, const GroupSpec& c) {
      return a.balloons.size() < c.balloons.size();
    });
    largest->balloons.pop_back();
  }
  for (const GroupSpec& g : groups) fig["children"].push_back(b.Group(g));
  return fig;
}

}  // namespace bossgen
