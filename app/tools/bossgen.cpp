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
// The figures themselves are drawn in bossgen/Figures.cpp; this program puts each in its template with
// its health bar and rocket launch points. Launch points stay within 1.2 units of the figure's middle: a
// rocket homes on the box almost straight at the gun, so one that starts (or darts) much farther out
// flies its whole way along the edge of the view, where no touch sends a bullet after it. The tool
// checks that no two balloons overlap and that each boss has the balloon count it was designed for, and
// the output is the same on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/tools/bossgen/Figures.h"
#include "app/tools/lib/Image.h"
#include "app/tools/lib/Objects.h"
#include "app/tools/lib/Tool.h"

using namespace tools;
using namespace bossgen;

namespace {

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

// --- Health bar -------------------------------------------------------------------------------

constexpr int kBarW = 128, kBarH = 16;

// The boss's own bar, on a canvas of its own under the boss: under the level gauge, with the boss's name
// over it. The fill sprites are grey so that the bar's gradient tints them.
Json HealthBarObject(const std::string& title) {
  const auto rect = [](Json anchor, Json position, Json size) {
    return Json{{"type", "RectTransform"}, {"anchorMin", anchor[0]},       {"anchorMax", anchor[1]},
                {"pivot", {0.5, 0.5}},     {"anchoredPosition", position}, {"sizeDelta", size}};
  };
  const Json whole = {{0, 0}, {1, 1}}, top = {{0.5, 1}, {0.5, 1}};
  Json fill{{"name", "Fill"},
            {"components",
             {rect(whole, {0, 0}, {-6, -6}),
              Json{{"type", "Image"}, {"sprite", "Textures/Boss/BarFull"}, {"color", "#48c04a"}}}}};
  Json frame{{"name", "Frame"},
             {"components", {rect(top, {0, -194}, {440, 26}), Json{{"type", "Image"}, {"color", "#1a1a1acc"}}}},
             {"children", Json::array({fill})}};
  Json label{{"name", "Title"},
             {"components",
              {rect(top, {0, -168}, {440, 26}),
               Json{{"type", "Text"}, {"text", title}, {"color", "#ffffff"}, {"fontSize", 22}}}}};
  const Json keys = Json::array({Json{{"time", 0}, {"color", "#e53b2c"}}, Json{{"time", 0.5}, {"color", "#f2c230"}},
                                 Json{{"time", 1}, {"color", "#48c04a"}}});
  return Json{
      {"name", "BossHealthBar"},
      {"components",
       {Json{{"type", "Canvas"}, {"sortingOrder", -1}}, rect(whole, {0, 0}, {0, 0}),
        Json{{"type", "HealthBar"},
             {"fill", Ref("BossHealthBar/Frame/Fill")},
             {"fillColorSprites", {"Textures/Boss/BarFull", "Textures/Boss/BarDamaged", "Textures/Boss/BarCritical"}},
             {"gradient", {{"keys", keys}}}}}},
      {"children", Json::array({label, frame})}};
}

struct Design {
  const char* name;
  const char* title;            // over its health bar
  bool newBoss;                 // made of small balloons in heart groups
  std::vector<Vector3> launch;  // where its rockets start
  const char* rocketMat;
  Json (*figure)(std::vector<Placed>&);
  size_t balloons;  // balloon parts (classic) or small balloons the design asks for
};

// The template root: the Boss component, its health bar, the figure and the rockets' launch points.
Json BossTemplate(const Design& d, Json figure) {
  Json root{{"name", d.name}, {"components", Json::array()}, {"children", Json::array()}};
  Json boss{{"type", "Boss"}, {"_bossRoot", Ref("Figure")}};
  if (d.newBoss) boss["NewBoss"] = true;
  boss["health_level"] = 0;
  boss["_spine"] = Ref("Figure/Spine");
  boss["_HealthBar"] = Ref("BossHealthBar");
  Json sources = Json::array();
  for (size_t i = 0; i < d.launch.size(); ++i) sources.push_back(Ref("RocketSource" + std::to_string(i)));
  boss["rocketSourceList"] = sources;
  boss["_rocketMat"] = d.rocketMat;
  root["components"].push_back(boss);
  root["children"].push_back(HealthBarObject(d.title));
  root["children"].push_back(std::move(figure));
  for (size_t i = 0; i < d.launch.size(); ++i)
    root["children"].push_back(Json{{"name", "RocketSource" + std::to_string(i)}, {"position", Arr(d.launch[i])}});
  return Json{{"type", "Template"}, {"root", root}};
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
  auto base = [](int, int y) {
    return 0.78f + (y < 5 ? 0.22f * (1.0f - static_cast<float>(y) / 5.0f) : 0.0f) - (y > kBarH - 4 ? 0.18f : 0.0f);
  };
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
  parts.push_back(
      Json{{"shape", "Box"}, {"size", {0.5, 0.5, 0.4}}, {"position", {0, -0.1, 0}}, {"rotation", {0, 0, 45}}});
  return Json{{"type", "Mesh"}, {"parts", parts}};
}

const Design kDesigns[] = {
    {"Boss_Giant",
     "GIANT",
     false,
     {{-1.2f, 3.0f, -1.6f}, {1.2f, 3.0f, -1.6f}},
     "Materials/Combat/RocketBossGiant",
     &Giant,
     46},
    {"Boss_Golem",
     "STONE GOLEM",
     false,
     {{-1.2f, -2.0f, -1.8f}, {1.2f, -2.0f, -1.8f}, {0, 4.4f, -1.4f}},
     "Materials/Combat/RocketBossGolem",
     &Golem,
     52},
    {"Boss_Jelly",
     "BALLOON JELLY",
     true,
     {{-1.2f, 2.2f, -1.8f}, {1.2f, 2.2f, -1.8f}},
     "Materials/Combat/RocketBossJelly",
     &Jelly,
     40},
    {"Boss_Colossus",
     "BALLOON COLOSSUS",
     true,
     {{-1.2f, 3.4f, -1.9f}, {1.2f, 3.4f, -1.9f}, {-1.0f, -1.0f, -1.9f}, {1.0f, -1.0f, -1.9f}},
     "Materials/Combat/RocketBossColossus",
     &Colossus,
     301},
};

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-bossgen", "RESOURCES_DIR",
                  "Writes the boss figures (Bosses/), their materials and rocket skins, and Textures/Boss/ under\n"
                  "RESOURCES_DIR."};
  return Run(tool, argc, argv, [](const std::vector<fs::path>&, Files& out) {
    for (const Design& d : kDesigns) {
      std::vector<Placed> placed;
      Json figure = d.figure(placed);
      CheckOverlaps(d.name, placed, out);
      if (placed.size() != d.balloons)
        out.Problem(std::string(d.name) + ": " + std::to_string(placed.size()) + " balloons, the design asks for " +
                    std::to_string(d.balloons));
      out.Add(std::string("Bosses/") + d.name + ".json",
              JsonText(BossTemplate(d, std::move(figure)), JsonStyle::Tight));
    }
    out.Add("Bosses/Meshes/Heart.json", JsonText(HeartMesh(), JsonStyle::Tight));
    for (const MaterialSpec& m : kMaterials) out.Add(m.path + ".json", JsonText(MaterialJson(m), JsonStyle::Tight));
    for (const auto& [name, im] : BarSprites()) out.Add("Textures/Boss/" + name + ".png", PngBytes(im));
    out.Add("Textures/Boss/GolemFace.png", PngBytes(GolemFace()));
  });
}
