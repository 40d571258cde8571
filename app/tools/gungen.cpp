// drumlin-gungen: writes the guns' models and what they are painted with.
//
//   drumlin-gungen RESOURCES_DIR
//
// Under RESOURCES_DIR (content/resources) it writes:
//   Meshes/Guns/<NAME>.json       each gun's model: solids, each pinned to one colour of the palette
//   Materials/Guns/<NAME>.json    each gun's one material: lit, the palette as its texture, its own gloss
//   Textures/Guns/Palette.png     the shared palette, one 4 x 4 pixel cell per colour
//
// A gun is one mesh and one material, as the catalogue, the gun in hand and the try offer's stand take
// it, and still shows many colours: every solid samples the middle of its colour's cell (a texture
// rectangle of size zero), so it is one draw. The designs are in gungen/Designs.cpp. The tool checks that
// each gun's mouth is at the origin with nothing in front of it (the gun rig's muzzle is there) and that
// each gun fits the rig; the output is the same on every run.

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/tools/gungen/Designs.h"
#include "app/tools/lib/Image.h"
#include "app/tools/lib/Objects.h"
#include "app/tools/lib/Tool.h"

using namespace tools;
using namespace gungen;

namespace {

constexpr int kColumns = 8, kRows = 4, kCell = 4;
constexpr const char* kPalette = "Textures/Guns/Palette";

// sRGB colours by Paint, in cell order from the bottom-left cell, a row of kColumns at a time.
constexpr std::array<uint32_t, static_cast<size_t>(Paint::Count)> kPaints = {
    0x343a44,  // Gunmetal
    0x7d8794,  // Steel
    0xd5dde6,  // Chrome
    0x24262c,  // Polymer
    0xa8632f,  // Wood
    0x6e3b1d,  // WoodDark
    0x6b7a3a,  // Olive
    0x47532a,  // OliveDark
    0xcdae74,  // Tan
    0xff7a1c,  // Orange
    0xe3342b,  // Red
    0x18b8a8,  // Teal
    0x2f6fe6,  // Blue
    0x59ecff,  // Cyan
    0xf5c531,  // Gold
    0xb8860f,  // GoldDark
    0xf0f3f6,  // White
    0xffd21f,  // Yellow
    0xdba644,  // Brass
    0x2c2828,  // Rubber
};
static_assert(kPaints.size() <= static_cast<size_t>(kColumns * kRows));

// Texture coordinates (y up from the bottom row, as the engine samples) of the middle of a cell.
std::array<float, 2> CellMiddle(Paint p) {
  const int i = static_cast<int>(p);
  return {(static_cast<float>(i % kColumns) + 0.5f) / kColumns, (static_cast<float>(i / kColumns) + 0.5f) / kRows};
}

Image Palette() {
  Image img(kColumns * kCell, kRows * kCell, Hex(0xff00ff));  // unused cells stand out if ever sampled
  for (size_t i = 0; i < kPaints.size(); ++i) {
    const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    const int top = (kRows - 1 - row) * kCell;  // PNG rows run from the top
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) img.at(col * kCell + x, top + y) = Hex(kPaints[i]);
  }
  return img;
}

const char* ShapeName(engine::MeshShape s) {
  switch (s) {
    case engine::MeshShape::Box: return "Box";
    case engine::MeshShape::Sphere: return "Sphere";
    case engine::MeshShape::Capsule: return "Capsule";
    case engine::MeshShape::Cylinder: return "Cylinder";
    default: return "None";
  }
}

Json MeshJson(const Design& d) {
  Json parts = Json::array();
  for (const Solid& s : d.solids) {
    Json p{{"shape", ShapeName(s.shape)}, {"size", Arr(s.size)}, {"position", Arr(s.position)}};
    if (s.euler.Magnitude() > 0) p["rotation"] = Arr(s.euler);
    const auto uv = CellMiddle(s.paint);
    p["uvOffset"] = Json::array({uv[0], uv[1]});
    p["uvScale"] = Json::array({0, 0});
    parts.push_back(p);
  }
  return Json{{"type", "Mesh"}, {"parts", parts}};
}

// What the rig and the catalogue rely on: the mouth at the origin, nothing ahead of it, a size the
// rig holds.
void Check(const Design& d, Files& out) {
  engine::Mesh mesh;
  for (const Solid& s : d.solids) {
    engine::MeshPart part;
    part.shape = s.shape;
    part.size = s.size;
    part.position = s.position;
    part.rotation = engine::Quaternion::Euler(s.euler);
    mesh.parts.push_back(part);
  }
  const Vector3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
  if (hi.z > 1e-4f) out.Problem(d.name + ": reaches " + std::to_string(hi.z) + " ahead of its mouth");
  if (hi.z < -1e-3f) out.Problem(d.name + ": its mouth is " + std::to_string(-hi.z) + " behind the muzzle");
  if (-lo.z < 0.2f || -lo.z > 0.75f)
    out.Problem(d.name + ": " + std::to_string(-lo.z) + " long; the rig holds guns 0.2 to 0.75 long");
  if (hi.x - lo.x > 0.25f || hi.y - lo.y > 0.35f) out.Problem(d.name + ": wider or taller than the rig holds");
}

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-gungen", "RESOURCES_DIR",
                  "Writes the guns' models (Meshes/Guns), their materials (Materials/Guns) and the colour\n"
                  "palette they are painted from (Textures/Guns/Palette.png) under RESOURCES_DIR."};
  return Run(tool, argc, argv, [](const std::vector<fs::path>&, Files& out) {
    std::set<std::string> names;
    for (const Design& d : Designs()) {
      if (!names.insert(d.name).second) out.Problem(d.name + ": designed twice");
      Check(d, out);
      out.Add("Meshes/Guns/" + d.name + ".json", JsonText(MeshJson(d), JsonStyle::Tight));
      const MaterialSpec material{
          "Materials/Guns/" + d.name, "Lit", {1, 1, 1, 1}, d.smoothness, {0, 0, 0, 0}, kPalette};
      out.Add(material.path + ".json", JsonText(MaterialJson(material), JsonStyle::Tight));
    }
    out.Add(std::string(kPalette) + ".png", PngBytes(Palette()));
  });
}
