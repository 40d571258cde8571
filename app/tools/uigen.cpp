// Writes the settings panel's sprites under RESOURCES_DIR/Textures/UI/Settings: switches, stars,
// the thank-you smile, panel and button backgrounds. Shapes are drawn from signed distances with a
// one-pixel soft edge; the output is the same on every run.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct Rgba { float r, g, b, a; };
Rgba Hex(uint32_t v, float a = 1) { return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, a}; }

struct Image {
  int w, h;
  std::vector<Rgba> px;
  Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, Rgba{0, 0, 0, 0}) {}
  // Paints `c` where the signed distance (pixels, negative inside) says so, over what is there.
  void Paint(const std::function<float(float, float)>& sdf, Rgba c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float cover = std::clamp(0.5f - sdf(x + 0.5f, y + 0.5f), 0.f, 1.f) * c.a;
        if (cover <= 0) continue;
        Rgba& d = px[size_t(y) * w + x];
        const float a = cover + d.a * (1 - cover);
        auto mix = [&](float s, float t) { return a > 0 ? (s * cover + t * d.a * (1 - cover)) / a : 0; };
        d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), a};
      }
  }
  bool Write(const fs::path& file) const {
    std::vector<uint8_t> out(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
      out[i * 4 + 0] = uint8_t(std::lround(px[i].r * 255));
      out[i * 4 + 1] = uint8_t(std::lround(px[i].g * 255));
      out[i * 4 + 2] = uint8_t(std::lround(px[i].b * 255));
      out[i * 4 + 3] = uint8_t(std::lround(px[i].a * 255));
    }
    return stbi_write_png(file.string().c_str(), w, h, 4, out.data(), w * 4) != 0;
  }
};

float RoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}
float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float Segment(float x, float y, float ax, float ay, float bx, float by, float r) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.f, 1.f);
  return std::hypot(px - dx * t, py - dy * t) - r;
}
// A five-pointed star, point up, with a signed distance from its outline.
float Star(float x, float y, float cx, float cy, float outer, float inner) {
  const float kPi = 3.14159265f;
  float vx[10], vy[10];
  for (int i = 0; i < 10; ++i) {
    const float ang = -kPi / 2 + i * kPi / 5;
    const float r = i % 2 ? inner : outer;
    vx[i] = cx + r * std::cos(ang);
    vy[i] = cy + r * std::sin(ang);
  }
  float d = 1e9f;
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++) {
    d = std::min(d, Segment(x, y, vx[j], vy[j], vx[i], vy[i], 0));
    if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) inside = !inside;
  }
  return inside ? -d : d;
}

Image Switch(bool on) {
  Image im(128, 64);
  const Rgba track = on ? Hex(0x4cd964) : Hex(0x8a93a6);
  im.Paint([](float x, float y) { return RoundRect(x, y, 64, 32, 62, 30, 30); }, track);
  const float kx = on ? 96.f : 32.f;
  im.Paint([kx](float x, float y) { return Circle(x, y, kx, 32, 25); }, Hex(0xffffff));
  return im;
}

Image StarSprite(bool lit) {
  Image im(96, 96);
  const Rgba edge = lit ? Hex(0xd98e04) : Hex(0x9aa3b5);
  const Rgba fill = lit ? Hex(0xffd23f) : Hex(0xe9edf5);
  im.Paint([](float x, float y) { return Star(x, y, 48, 51, 46, 19); }, edge);
  im.Paint([](float x, float y) { return Star(x, y, 48, 51, 46, 19) + 4; }, fill);
  return im;
}

Image Smile() {
  Image im(160, 160);
  im.Paint([](float x, float y) { return Circle(x, y, 80, 80, 76); }, Hex(0xd98e04));
  im.Paint([](float x, float y) { return Circle(x, y, 80, 80, 71); }, Hex(0xffd23f));
  im.Paint([](float x, float y) { return Circle(x, y, 55, 62, 10); }, Hex(0x4a3000));
  im.Paint([](float x, float y) { return Circle(x, y, 105, 62, 10); }, Hex(0x4a3000));
  // The mouth: the lower half of a ring.
  im.Paint([](float x, float y) {
    const float ring = std::fabs(Circle(x, y, 80, 82, 38)) - 6;
    return y < 90 ? std::max(ring, 90 - y) : ring;
  }, Hex(0x4a3000));
  return im;
}

// White, so the image's colour tints it.
Image Rounded(int w, int h, float r) {
  Image im(w, h);
  im.Paint([=](float x, float y) { return RoundRect(x, y, w / 2.f, h / 2.f, w / 2.f - 1, h / 2.f - 1, r); },
           Hex(0xffffff));
  return im;
}

Image Close() {
  Image im(72, 72);
  im.Paint([](float x, float y) { return Circle(x, y, 36, 36, 34); }, Hex(0xe5534b));
  im.Paint([](float x, float y) {
    return std::min(Segment(x, y, 24, 24, 48, 48, 4), Segment(x, y, 48, 24, 24, 48, 4));
  }, Hex(0xffffff));
  return im;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESOURCES_DIR\n", argv[0]);
    return 2;
  }
  const fs::path out = fs::path(argv[1]) / "Textures" / "UI" / "Settings";
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  struct Entry { const char* name; Image image; };
  const Entry entries[] = {
      {"SwitchOn", Switch(true)},       {"SwitchOff", Switch(false)},
      {"StarOn", StarSprite(true)},     {"StarOff", StarSprite(false)},
      {"Smile", Smile()},               {"Close", Close()},
      {"PanelSettings", Rounded(600, 760, 40)}, {"PanelRate", Rounded(600, 680, 40)},
      {"ButtonWide", Rounded(360, 96, 48)},     {"ButtonSmall", Rounded(250, 72, 36)},
  };
  bool ok = true;
  for (const Entry& e : entries) {
    const fs::path file = out / (std::string(e.name) + ".png");
    if (!e.image.Write(file)) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
