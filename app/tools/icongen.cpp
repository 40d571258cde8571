// drumlin-icongen: draws the weapon shop's pictures as PNG files.
//
//   drumlin-icongen RESOURCES_DIR [OUT_DIR]
//
// Reads the guns from RESOURCES_DIR and writes under OUT_DIR (RESOURCES_DIR when not given).
// For every gun of Guns/GunData.json it renders the gun's mesh from the side, lit and outlined, into
// Textures/Guns/<NAME>.png, and the same picture in night colours into Textures/Guns/<NAME>_black.png.
// It also draws the button cards, the lock overlay, the name plate, the badge and the shop's two
// buttons under Textures/Guns/Frames/. A gun's colours come from its material: the base colour times
// the material's texture (the gun palette) where each part samples it.
// Everything is computed here from the meshes and fixed shapes, so a second run writes the same files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/tools/lib/Image.h"
#include "app/tools/lib/Json.h"
#include "app/tools/lib/Tool.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

using namespace tools;
using engine::Quaternion;
using engine::Vector3;

namespace {

// ---------------------------------------------------------------------------------------------------
// Guns

constexpr int kIcon = 256;
constexpr int kSuper = 4;  // samples per pixel along each axis
// Turned a little towards the viewer and tipped forward, so the top and the near side both show.
const Quaternion kView = Quaternion::Euler(12, -28, 0);
const Vector3 kLight = Vector3{-0.35f, 0.8f, -0.5f}.Normalized();

struct Gun {
  std::string name, mesh, material;
};

std::vector<Gun> Catalogue(const fs::path& file) {
  return ReadJson(file, [](const Json& j) {
    std::vector<Gun> guns;
    for (const Json& gun : j.at("guns"))
      guns.push_back({gun.at("gunName").get<std::string>(), gun.at("mesh").get<std::string>(),
                      gun.at("gunColorMaterial").get<std::string>()});
    return guns;
  });
}

Vector3 ReadVec(const Json& j, Vector3 fallback) {
  if (!j.is_array() || j.size() != 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

engine::Vector2 ReadVec2(const Json& j, engine::Vector2 fallback) {
  if (!j.is_array() || j.size() != 2) return fallback;
  return {j[0].get<float>(), j[1].get<float>()};
}

engine::MeshShape ShapeNamed(const std::string& name, const fs::path& file) {
  if (name == "Box") return engine::MeshShape::Box;
  if (name == "Sphere") return engine::MeshShape::Sphere;
  if (name == "Capsule") return engine::MeshShape::Capsule;
  if (name == "Cylinder") return engine::MeshShape::Cylinder;
  throw Error(file.string() + ": shape \"" + name + "\" is not drawn in icons");
}

engine::Mesh LoadMesh(const fs::path& file) {
  std::vector<engine::MeshPart> parts = ReadJson(file, [&](const Json& j) {
    std::vector<engine::MeshPart> out;
    for (const Json& p : j.at("parts")) {
      engine::MeshPart part;
      part.shape = ShapeNamed(p.at("shape").get<std::string>(), file);
      part.size = ReadVec(p.value("size", Json()), Vector3::One());
      part.position = ReadVec(p.value("position", Json()), Vector3::Zero());
      part.rotation = Quaternion::Euler(ReadVec(p.value("rotation", Json()), Vector3::Zero()));
      part.uvOffset = ReadVec2(p.value("uvOffset", Json()), {0, 0});
      part.uvScale = ReadVec2(p.value("uvScale", Json()), {1, 1});
      out.push_back(part);
    }
    return out;
  });
  if (parts.empty()) throw Error(file.string() + ": a mesh without parts");
  return engine::Mesh(std::move(parts));
}

// A material as icons draw it: its main colour times its texture (the gun palette) where a face samples.
struct Paint {
  Color base;
  std::optional<Image> texture;

  Color At(engine::Vector2 uv) const {
    if (!texture) return base;
    const int w = texture->width(), h = texture->height();
    // The engine samples y up from the bottom row; PNG rows run from the top.
    const int x = std::clamp(static_cast<int>(std::floor(uv.x * static_cast<float>(w))), 0, w - 1);
    const int y = std::clamp(static_cast<int>(std::floor((1 - uv.y) * static_cast<float>(h))), 0, h - 1);
    const Color t = texture->at(x, y);
    return {base.r * t.r, base.g * t.g, base.b * t.b, 1};
  }
};

Paint LoadPaint(const fs::path& resources, const std::string& material) {
  const fs::path file = resources / (material + ".json");
  Paint paint;
  std::string texture;
  ReadJson(file, [&](const Json& j) {
    const Json c = j.value("colors", Json::object()).value("_BaseColor", Json());
    paint.base = c.is_array() && c.size() >= 3 ? Color{c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1}
                                               : Hex(0x8a8f99);
    texture = j.value("textures", Json::object()).value("_BaseMap", "");
    return 0;
  });
  if (!texture.empty()) paint.texture = ReadPng(resources / (texture + ".png"));
  return paint;
}

// A near-black part would read as the outline on the card: lift it towards gunmetal.
Color Lifted(Color c) {
  const float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  if (luma < 0.3f) c = Mix(c, Hex(0x6d7893), std::min(1.0f, (0.3f - luma) / 0.3f) * 0.7f);
  return c;
}

// The lit gun on a transparent square: colour where it covers, alpha its coverage.
Image RenderGun(const engine::Mesh& mesh, const Paint& paint) {
  const int n = kIcon * kSuper;
  std::vector<Vector3> pos, nrm;
  for (size_t i = 0; i < mesh.vertices().size(); ++i) {
    // Barrel along +z becomes screen x; +y stays up; x is depth, nearer the viewer when smaller.
    const Vector3 v = kView * mesh.vertices()[i];
    const Vector3 nv = kView * mesh.normals()[i];
    pos.push_back({v.z, v.y, v.x});
    nrm.push_back({nv.z, nv.y, nv.x});
  }
  float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
  for (const Vector3& p : pos) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const float fit = 0.80f * n;
  const float scale = std::min(fit / std::max(maxX - minX, 1e-4f), fit / std::max(maxY - minY, 1e-4f));
  const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
  for (Vector3& p : pos) p = {(p.x - cx) * scale + n * 0.5f, n * 0.5f - (p.y - cy) * scale, p.z};

  Image big(n, n);
  std::vector<float> depth(static_cast<size_t>(n * n), std::numeric_limits<float>::max());
  // Light in screen terms: the same swap as the vertices, with screen y pointing down.
  const Vector3 light{kLight.z, kLight.y, kLight.x};
  const Vector3 toViewer{0, 0, -1};
  const Vector3 half = (Vector3{light.x, light.y, light.z} + toViewer).Normalized();
  for (int sub = 0; sub < mesh.subMeshCount(); ++sub) {
    const auto& tris = mesh.triangles(sub);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      const Vector3 a = pos[tris[t]], b = pos[tris[t + 1]], c = pos[tris[t + 2]];
      // A part samples one point of its texture, so its first corner gives the triangle's colour.
      const Color base = Lifted(paint.At(mesh.uv()[tris[t]]));
      const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      if (std::fabs(area) < 1e-6f) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
      const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
      const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
          float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
          float w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          const float z = w0 * a.z + w1 * b.z + w2 * c.z;
          float& d = depth[static_cast<size_t>(y * n + x)];
          if (z >= d) continue;
          d = z;
          Vector3 nn = nrm[tris[t]] * w0 + nrm[tris[t + 1]] * w1 + nrm[tris[t + 2]] * w2;
          nn = nn.Normalized();
          nn.y = -nn.y;  // screen y points down
          const float diffuse = std::max(0.0f, Vector3::Dot(nn, {light.x, -light.y, light.z}));
          const float spec = std::pow(std::max(0.0f, Vector3::Dot(nn, {half.x, -half.y, half.z})), 28.0f);
          // Soft bands read better at icon size than smooth shading.
          // A top-to-bottom fall-off keeps large flat faces from reading as a cut-out.
          const float lit = (0.42f + 0.62f * std::round(diffuse * 4.0f) / 4.0f) * (1.12f - 0.24f * py / n);
          Color col{base.r * lit, base.g * lit, base.b * lit, 1};
          col = Mix(col, Hex(0xffffff), std::min(0.55f, spec * 0.8f));
          big.at(x, y) = col;
        }
    }
  }
  // Down to the icon size: colour averaged over covered samples, alpha the share covered.
  Image out(kIcon, kIcon);
  for (int y = 0; y < kIcon; ++y)
    for (int x = 0; x < kIcon; ++x) {
      Color sum = kClear;
      for (int sy = 0; sy < kSuper; ++sy)
        for (int sx = 0; sx < kSuper; ++sx) {
          const Color s = big.at(x * kSuper + sx, y * kSuper + sy);
          sum.r += s.r * s.a, sum.g += s.g * s.a, sum.b += s.b * s.a, sum.a += s.a;
        }
      if (sum.a > 0) out.at(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (kSuper * kSuper)};
    }
  return out;
}

// The largest alpha within `radius` pixels: the shape grown outwards.
std::vector<float> Grow(const Image& img, int radius) {
  std::vector<float> out(img.pixels().size());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      float best = 0;
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          const float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          if (dist > radius + 0.5f) continue;
          const float edge = std::clamp(radius + 0.5f - dist, 0.0f, 1.0f);
          best = std::max(best, img.at(x + dx, y + dy).a * edge);
        }
      out[static_cast<size_t>(y * img.width() + x)] = best;
    }
  return out;
}

// The gun with a dark outline and a soft drop shadow.
Image ColourIcon(const Image& gun) {
  const std::vector<float> outline = Grow(gun, 5);
  Image out(gun.width(), gun.height());
  for (int y = 0; y < gun.height(); ++y)
    for (int x = 0; x < gun.width(); ++x) {
      const size_t i = static_cast<size_t>(y * gun.width() + x);
      const int sx = x - 4, sy = y - 6;
      const float shadow = sx >= 0 && sy >= 0 ? outline[static_cast<size_t>(sy * gun.width() + sx)] * 0.30f : 0.0f;
      Color px = Hex(0x000000, shadow);
      px = Over(Hex(0x171a2b, outline[i]), px);
      px = Over(gun.pixels()[i], px);
      out.pixels()[i] = px;
    }
  return out;
}

// The gun in night colours with a faint rim: a gun not yet in reach, still showing every part it has.
Image DarkIcon(const Image& gun) {
  const std::vector<float> rim = Grow(gun, 4);
  Image out(gun.width(), gun.height());
  for (size_t i = 0; i < gun.pixels().size(); ++i) {
    const Color g = gun.pixels()[i];
    const float luma = 0.3f * g.r + 0.59f * g.g + 0.11f * g.b;
    // Light and shade, and a hint of each part's colour, on a navy ramp.
    Color night = Mix(Hex(0x1e2450), Hex(0xa3b0e6), std::clamp(luma * 1.2f, 0.0f, 1.0f));
    night = Mix(night, Color{g.r * 0.75f, g.g * 0.75f, g.b * 0.85f, 1}, 0.3f);
    night.a = g.a;
    Color px = Hex(0x8791c4, rim[i] * 0.9f);
    px = Over(Hex(0x0e1128, rim[i] * 0.9f * std::min(1.0f, g.a * 4 + 0.2f)), px);
    px = Over(night, px);
    out.pixels()[i] = px;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Cards and buttons, drawn from signed distances so edges stay smooth.

using Shade = std::function<Color(float x, float y, float dist)>;

// Pixels centred on the image's middle, y up; `shade` gets the distance to the shape's edge.
Image Draw(int w, int h, const std::function<float(float, float)>& shape, const Shade& shade) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = x + 0.5f - w * 0.5f, fy = h * 0.5f - (y + 0.5f);
      const float d = shape(fx, fy);
      if (d > 1) continue;
      Color c = shade(fx, fy, d);
      c.a *= Cover(d);
      img.at(x, y) = c;
    }
  return img;
}

void Stamp(Image& dst, const Image& src) {
  for (size_t i = 0; i < dst.pixels().size(); ++i) dst.pixels()[i] = Over(src.pixels()[i], dst.pixels()[i]);
}

struct CardStyle {
  Color top, bottom, border, innerEdge;
  float borderWidth;
};

Image Card(const CardStyle& s) {
  constexpr int kSize = 256;
  // Margin all round: the shop's grids overlap their rows a little.
  constexpr float kHalf = 112, kRadius = 32;
  return Draw(
      kSize, kSize, [](float x, float y) { return RoundRect(x, y, kHalf, kHalf, kRadius); },
      [&](float, float y, float d) {
        const float t = (y + kHalf) / (2 * kHalf);
        Color fill = Mix(s.bottom, s.top, t);
        // A glossy band across the upper half.
        if (y > 20) fill = Mix(fill, Hex(0xffffff, fill.a), 0.10f);
        const float inside = -d;
        if (inside < s.borderWidth) return s.border;
        if (inside < s.borderWidth + 3) return s.innerEdge;
        return fill;
      });
}

Image Padlock() {
  Image img(256, 256);
  // Shackle: a ring's upper half above the body.
  Stamp(img, Draw(
                 256, 256,
                 [](float x, float y) {
                   constexpr float kCentre = 22, kRadius = 30, kHalfWidth = 8;
                   if (y >= kCentre)
                     return std::fabs(std::sqrt(x * x + (y - kCentre) * (y - kCentre)) - kRadius) - kHalfWidth;
                   // The legs run straight down into the body, and end there.
                   if (y < 0) return 2.0f;
                   return std::fabs(std::fabs(x) - kRadius) - kHalfWidth;
                 },
                 [](float, float, float) { return Hex(0xd7dbe8); }));
  Stamp(img, Draw(
                 256, 256, [](float x, float y) { return RoundRect(x, y + 12, 46, 34, 10); },
                 [](float, float y, float d) {
                   return d > -4 ? Hex(0xb07a10) : Mix(Hex(0xf0a920), Hex(0xffd45a), (y + 46) / 68);
                 }));
  Stamp(img, Draw(
                 256, 256,
                 [](float x, float y) {
                   const float hole = std::sqrt(x * x + (y + 4) * (y + 4)) - 8;
                   const float slot = RoundRect(x, y + 20, 3.5f, 12, 3);
                   return std::min(hole, slot);
                 },
                 [](float, float, float) { return Hex(0x5a3a05); }));
  return img;
}

Image LockOverlay() {
  Image img = Draw(
      256, 256, [](float x, float y) { return RoundRect(x, y, 112, 112, 32); },
      [](float, float, float d) { return -d < 6 ? Hex(0x59618c, 0.95f) : Hex(0x0b0e22, 0.62f); });
  Stamp(img, Padlock());
  return img;
}

Image Badge() {
  return Draw(
      128, 128,
      [](float x, float y) {
        // A five-pointed star as a wavy circle.
        const float a = std::atan2(y, x) + 3.14159265f / 2;
        const float r = std::sqrt(x * x + y * y);
        const float star = 30 + 24 * std::pow(std::fabs(std::cos(a * 2.5f)), 3.0f);
        return r - star;
      },
      [](float, float y, float d) {
        return -d < 5 ? Hex(0x8a4b00) : Mix(Hex(0xffa800), Hex(0xffe26a), (y + 60) / 120);
      });
}

Image Pill(int w, int h, Color top, Color bottom, Color edge) {
  const float hw = w * 0.5f - 4, hh = h * 0.5f - 4;
  return Draw(
      w, h, [&](float x, float y) { return RoundRect(x, y, hw, hh, hh); },
      [&](float, float y, float d) {
        if (-d < 5) return edge;
        // A darker lip along the bottom makes it look pressable.
        if (y < -hh + 14) return Mix(bottom, edge, 0.5f);
        return Mix(bottom, top, (y + hh) / (2 * hh));
      });
}

// The strip behind a gun's name on its card: dark enough for white letters on a light or a dark card.
Image NamePlate() {
  constexpr int kW = 256, kH = 56;
  constexpr float kHw = kW * 0.5f - 2, kHh = kH * 0.5f - 2;
  return Draw(
      kW, kH, [](float x, float y) { return RoundRect(x, y, kHw, kHh, kHh); },
      [](float, float y, float d) {
        if (-d < 3) return Hex(0x9aa6e8, 0.95f);
        return Mix(Hex(0x151a3d, 0.9f), Hex(0x2e3670, 0.9f), (y + kHh) / (2 * kHh));
      });
}

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-icongen", "RESOURCES_DIR [OUT_DIR]",
                  "Reads the guns of RESOURCES_DIR/Guns/GunData.json and writes their icons and the shop's cards\n"
                  "under OUT_DIR/Textures/Guns (OUT_DIR is RESOURCES_DIR when not given).",
                  1, 1};
  return Run(tool, argc, argv, [](const std::vector<fs::path>& args, Files& out) {
    const fs::path& resources = args[0];
    const fs::path icons = "Textures/Guns", frames = icons / "Frames";
    for (const Gun& gun : Catalogue(resources / "Guns/GunData.json")) {
      const engine::Mesh mesh = LoadMesh(resources / (gun.mesh + ".json"));
      const Image shape = RenderGun(mesh, LoadPaint(resources, gun.material));
      out.Add(icons / (gun.name + ".png"), PngBytes(ColourIcon(shape)));
      out.Add(icons / (gun.name + "_black.png"), PngBytes(DarkIcon(shape)));
    }
    const auto card = [&](const char* name, const CardStyle& style) { out.Add(frames / name, PngBytes(Card(style))); };
    card("NotSelectWhite.png", {Hex(0xfafcff), Hex(0xcfdcff), Hex(0xffffff), Hex(0x9db3f0), 7});
    card("SelectWhite.png", {Hex(0xfff7d8), Hex(0xffd86b), Hex(0xffa400), Hex(0xfff1b8), 12});
    card("NotSelectBlack.png", {Hex(0x4a5380), Hex(0x2b3158), Hex(0x5f6a9e), Hex(0x22284a), 7});
    card("SelectBlack.png", {Hex(0x4a5380), Hex(0x2b3158), Hex(0xffa400), Hex(0x22284a), 12});
    out.Add(frames / "Lock.png", PngBytes(LockOverlay()));
    // Behind the gun's name at the top of a card: dark enough for white letters on either card.
    out.Add(frames / "NamePlate.png", PngBytes(NamePlate()));
    out.Add(frames / "Badge.png", PngBytes(Badge()));
    out.Add(frames / "UseButton.png", PngBytes(Pill(512, 128, Hex(0x6be37b), Hex(0x2fb24a), Hex(0x1d7a31))));
    out.Add(frames / "CloseButton.png", PngBytes(Pill(128, 128, Hex(0xff7a7a), Hex(0xe23b3b), Hex(0x9c1f1f))));
  });
}
