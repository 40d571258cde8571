// drumlin-uigen: writes the UI sprites.
//
//   drumlin-uigen RESOURCES_DIR
//
// Under RESOURCES_DIR/Textures/UI: the settings panel's (Settings/: switches,
// stars, the thank-you smile, panel and button backgrounds) and the HUD's (HUD/: round buttons with
// their icons, the level gauge's pips, bar and plate backings, the aiming mark, the first-tap hint's
// hand and ring, the danger cue's red edge and sign, hit and miss marks, the win's burst and
// confetti). Shapes are drawn from signed distances with a one-pixel soft edge; the output is the
// same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/tools/lib/Image.h"
#include "app/tools/lib/Tool.h"

using namespace tools;

namespace {

Image Switch(bool on) {
  Image im(128, 64);
  const Color track = on ? Hex(0x4cd964) : Hex(0x8a93a6);
  im.Paint([](float x, float y) { return RoundRect(x - 64, y - 32, 62, 30, 30); }, track);
  const float kx = on ? 96.f : 32.f;
  im.Paint([kx](float x, float y) { return Circle(x, y, kx, 32, 25); }, Hex(0xffffff));
  return im;
}

Image StarSprite(bool lit) {
  Image im(96, 96);
  const Color edge = lit ? Hex(0xd98e04) : Hex(0x9aa3b5);
  const Color fill = lit ? Hex(0xffd23f) : Hex(0xe9edf5);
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
  im.Paint(
      [](float x, float y) {
        const float ring = std::fabs(Circle(x, y, 80, 82, 38)) - 6;
        return y < 90 ? std::max(ring, 90 - y) : ring;
      },
      Hex(0x4a3000));
  return im;
}

// White, so the image's colour tints it.
Image Rounded(int w, int h, float r) {
  Image im(w, h);
  im.Paint([=](float x, float y) { return RoundRect(x - (w / 2.f), y - (h / 2.f), w / 2.f - 1, h / 2.f - 1, r); },
           Hex(0xffffff));
  return im;
}

Image Close() {
  Image im(72, 72);
  im.Paint([](float x, float y) { return Circle(x, y, 36, 36, 34); }, Hex(0xe5534b));
  im.Paint(
      [](float x, float y) { return std::min(Segment(x, y, 24, 24, 48, 48, 4), Segment(x, y, 48, 24, 24, 48, 4)); },
      Hex(0xffffff));
  return im;
}

// --- HUD ------------------------------------------------------------------------------------------

// A rectangle turned by `deg` about its centre.
float TurnedRect(float x, float y, float cx, float cy, float hw, float hh, float r, float deg) {
  const float a = deg * engine::kPi / 180.f, c = std::cos(a), s = std::sin(a);
  const float lx = (x - cx) * c + (y - cy) * s, ly = -(x - cx) * s + (y - cy) * c;
  return RoundRect(lx, ly, hw, hh, r);
}

// A round button: a darker rim, the face, a soft light on its upper half. Sized to its image.
void RoundButton(Image& im, Color rim, Color face, Color light) {
  const float c = im.width() / 2.f, r = im.width() / 2.f - 2;
  im.Paint([=](float x, float y) { return Circle(x, y, c, c + 2, r - 2); }, Hex(0x000000, 0.25f));  // drop shadow
  im.Paint([=](float x, float y) { return Circle(x, y, c, c, r - 2); }, rim);
  im.Paint([=](float x, float y) { return Circle(x, y, c, c, r - 8); }, face);
  im.Paint([=](float x, float y) { return std::max(Circle(x, y, c, c, r - 14), y - (c - r * 0.05f)); }, light);
}

// The shop button: a pistol on a blue button, the label goes under it in the lower part.
Image ShopButton() {
  Image im(160, 160);
  RoundButton(im, Hex(0x1b4fb0), Hex(0x2f7bf0), Hex(0xffffff, 0.18f));
  const Color ink = Hex(0xffffff);
  const float ox = 80, oy = 66;  // the pistol's middle
  im.Paint(
      [=](float x, float y) {
        const float slide = RoundRect(x - (ox + 4), y - (oy - 12), 36, 11, 4);
        const float grip = TurnedRect(x, y, ox - 18, oy + 14, 10, 20, 4, 14);
        const float guard = std::max(std::fabs(Circle(x, y, ox + 2, oy + 2, 10)) - 3, oy - 1 - y);
        const float sight = RoundRect(x - (ox + 34), y - (oy - 25), 3, 4, 1);
        return std::min({slide, grip, guard, sight});
      },
      ink);
  // The muzzle's bore and a slot along the slide keep the shape readable when small.
  im.Paint([=](float x, float y) { return RoundRect(x - (ox + 2), y - (oy - 15), 24, 2, 1); }, Hex(0x2f7bf0));
  return im;
}

// The settings button: a gear on a slate button.
Image SettingButton() {
  Image im(128, 128);
  RoundButton(im, Hex(0x2b3347), Hex(0x4a5775), Hex(0xffffff, 0.16f));
  const float c = 64;
  im.Paint(
      [=](float x, float y) {
        float d = Circle(x, y, c, c, 27);
        for (int i = 0; i < 8; ++i) d = std::min(d, TurnedRect(x, y, c, c, 7, 36, 3, i * 45.f));
        return std::max(d, -Circle(x, y, c, c, 11));
      },
      Hex(0xffffff));
  return im;
}

// The test replay button: a circling arrow on a grey button.
Image ReplayButton() {
  Image im(128, 128);
  RoundButton(im, Hex(0x3d3d3d), Hex(0x666666), Hex(0xffffff, 0.14f));
  const float c = 64, kDeg = engine::kRad2Deg;
  im.Paint(
      [=](float x, float y) {
        // The ring is open at the upper right; the head at its top end points into the gap.
        const float angle = std::atan2(y - c, x - c) * kDeg;
        const float ring = angle > -80 && angle < -25 ? 1e3f : std::fabs(Circle(x, y, c, c, 26)) - 6;
        const float hx = c + 4, hy = c - 26;
        const float head = std::max({x - (hx + 14), (hx - 2) - x, std::fabs(y - hy) - (hx + 14 - x) * 0.8f});
        return std::min(ring, head);
      },
      Hex(0xffffff));
  return im;
}

// A level pip: the rim a shade darker than the face, a small light at the upper left.
Image Pip(uint32_t rim, uint32_t face, float lightAlpha) {
  Image im(72, 72);
  im.Paint([](float x, float y) { return Circle(x, y, 36, 37.5f, 33); }, Hex(0x000000, 0.3f));
  im.Paint([](float x, float y) { return Circle(x, y, 36, 36, 33); }, Hex(rim));
  im.Paint([](float x, float y) { return Circle(x, y, 36, 36, 28); }, Hex(face));
  im.Paint([](float x, float y) { return std::max(Circle(x, y, 36, 36, 24), y - 30); }, Hex(0xffffff, lightAlpha));
  return im;
}

// A level not reached yet: a dark glass disc with a light ring, readable over any sky.
Image PipSlot() {
  Image im(72, 72);
  im.Paint([](float x, float y) { return Circle(x, y, 36, 36, 33); }, Hex(0xffffff, 0.9f));
  im.Paint([](float x, float y) { return Circle(x, y, 36, 36, 29); }, Hex(0x1c2233, 0.82f));
  return im;
}

// Dark glass with a light edge, its ends round: the bar that joins the pips, the health bar's frame.
Image Glass(int w, int h, Color glass) {
  Image im(w, h);
  const float cx = w / 2.f, cy = h / 2.f;
  im.Paint([=](float x, float y) { return RoundRect(x - cx, y - cy, cx - 1, cy - 1, cy - 1); }, Hex(0xffffff, 0.9f));
  im.Paint([=](float x, float y) { return RoundRect(x - cx, y - cy, cx - 4, cy - 4, cy - 4); }, glass);
  return im;
}

// The crown over the boss level's pip.
Image Crown() {
  Image im(64, 48);
  auto shape = [](float x, float y) {
    float d = RoundRect(x - 32, y - 37, 24, 7, 2);
    // Three spikes widening from their tips down to the band, each tipped with a ball.
    for (float px : {11.f, 32.f, 53.f}) {
      const float tip = px == 32.f ? 10.f : 14.f;
      d = std::min(d, std::max({std::fabs(x - px) - (y - tip) * 0.42f, y - 36, tip - y}));
      d = std::min(d, Circle(x, y, px, tip - 1, 4.5f));
    }
    return d;
  };
  im.Paint([=](float x, float y) { return shape(x, y) - 2; }, Hex(0x7a3d00));
  im.Paint(shape, Hex(0xffd23f));
  return im;
}

// A white bar for a health bar's fill; the image's colour tints it. Damaged and critical fills
// carry stripes so the state reads without colour too.
Image BarFill(int stripes) {
  Image im(512, 32);
  im.Paint([](float x, float y) { return RoundRect(x - 256, y - 16, 255, 15, 15); }, Hex(0xffffff));
  im.Paint([](float x, float y) { return std::max(RoundRect(x - 256, y - 16, 245, 13, 13), y - 12); },
           Hex(0xffffff, 0.55f));
  if (stripes > 0) {
    const float period = 64.f / stripes;
    im.Paint(
        [=](float x, float y) {
          const float u = std::fmod(x + y + 1000 * period, period);
          const float band = std::fabs(u - period / 2) - period / 4;
          return std::max(band, RoundRect(x - 256, y - 16, 255, 15, 15));
        },
        Hex(0x000000, 0.18f));
  }
  return im;
}

// The aiming mark: a ring with four ticks and a dot, dark-edged so it shows on light sky too.
Image Crosshair() {
  Image im(96, 96);
  auto shape = [](float x, float y) {
    float d = std::fabs(Circle(x, y, 48, 48, 26)) - 3;
    d = std::min({d, Segment(x, y, 48, 8, 48, 24, 3), Segment(x, y, 48, 72, 48, 88, 3), Segment(x, y, 8, 48, 24, 48, 3),
                  Segment(x, y, 72, 48, 88, 48, 3), Circle(x, y, 48, 48, 4)});
    return d;
  };
  im.Paint([=](float x, float y) { return shape(x, y) - 2.5f; }, Hex(0x000000, 0.55f));
  im.Paint(shape, Hex(0xffffff));
  return im;
}

// --- HUD feedback: the first-tap hint, the danger cue, hit and miss marks, the win's burst ---------

// A pointing hand, finger up, its tip at the top a third of the way in (where the image's pivot goes):
// a white glove with a dark outline, so it reads over any sky and any balloon.
Image TapHand() {
  Image im(128, 160);
  auto hand = [](float x, float y) {
    const float finger = Segment(x, y, 42, 16, 42, 84, 13);
    const float palm = RoundRect(x - 62, y - 112, 38, 34, 18);
    float knuckles = 1e9f;
    for (float kx : {64.f, 82.f, 98.f}) knuckles = std::min(knuckles, Segment(x, y, kx, 82, kx, 104, 12));
    const float thumb = Segment(x, y, 26, 112, 14, 92, 11);
    const float cuff = RoundRect(x - 64, y - 148, 32, 10, 5);
    return std::min({finger, palm, knuckles, thumb, cuff});
  };
  im.Paint([=](float x, float y) { return hand(x, y) - 4; }, Hex(0x1c2233, 0.85f));
  im.Paint(hand, Hex(0xffffff));
  // The creases between the folded fingers, and the cuff's band.
  for (float kx : {73.f, 90.f})
    im.Paint([=](float x, float y) { return Segment(x, y, kx, 86, kx, 100, 1.2f); }, Hex(0x9aa3b5));
  im.Paint([](float x, float y) { return RoundRect(x - 64, y - 148, 30, 8, 4); }, Hex(0x2f7bf0));
  return im;
}

// The ring where the finger lands.
Image TapRing() {
  Image im(96, 96);
  im.Paint([](float x, float y) { return std::fabs(Circle(x, y, 48, 48, 40)) - 5; }, Hex(0xffffff));
  return im;
}

// The red edge of the screen: clear in the middle, deepening toward the sides and corners. Drawn
// small; the HUD stretches it over the screen.
Image DangerVignette() {
  Image im(90, 160);
  im.Fill([](int px, int py) {
    const float u = (px + 0.5f) / 90.f * 2 - 1, v = (py + 0.5f) / 160.f * 2 - 1;
    // Distance to the edge in a rounded-rectangle sense, so corners are deepest.
    const float r = std::pow(std::pow(std::fabs(u), 4.f) + std::pow(std::fabs(v), 4.f), 0.25f);
    const float t = std::clamp((r - 0.74f) / 0.3f, 0.0f, 1.0f);
    return Hex(0xe0201a, t * t * (3 - 2 * t));
  });
  return im;
}

// A warning sign: a red disc with a white "!".
Image DangerMark() {
  Image im(96, 96);
  im.Paint([](float x, float y) { return Circle(x, y, 48, 49, 44); }, Hex(0x000000, 0.3f));
  im.Paint([](float x, float y) { return Circle(x, y, 48, 48, 44); }, Hex(0xffffff));
  im.Paint([](float x, float y) { return Circle(x, y, 48, 48, 38); }, Hex(0xe5312b));
  im.Paint([](float x, float y) { return std::min(Segment(x, y, 48, 24, 48, 56, 6.5f), Circle(x, y, 48, 71, 7)); },
           Hex(0xffffff));
  return im;
}

// A hit: four ticks pointing at the middle, as shooters mark one; a miss: a small broken ring, grey.
Image HitMark() {
  Image im(96, 96);
  auto ticks = [](float x, float y) {
    float d = 1e9f;
    for (float sx : {-1.f, 1.f})
      for (float sy : {-1.f, 1.f})
        d = std::min(d, Segment(x, y, 48 + sx * 14, 48 + sy * 14, 48 + sx * 34, 48 + sy * 34, 5));
    return d;
  };
  im.Paint([=](float x, float y) { return ticks(x, y) - 3; }, Hex(0x7a1410, 0.7f));
  im.Paint(ticks, Hex(0xffffff));
  return im;
}

Image MissMark() {
  Image im(64, 64);
  auto ring = [](float x, float y) {
    const float angle = std::atan2(y - 32, x - 32) * engine::kRad2Deg;
    const float gap = std::fabs(std::fmod(angle + 360.f + 22.5f, 90.f) - 45.f) > 33.f ? 1e3f : 0.f;
    return std::max(std::fabs(Circle(x, y, 32, 32, 20)) - 3, gap - 1);
  };
  im.Paint([=](float x, float y) { return ring(x, y) - 2; }, Hex(0x1c2233, 0.5f));
  im.Paint(ring, Hex(0xd6dbe6));
  return im;
}

// Light bursting from behind the win's banner: soft rays round a glow, white for the image to tint.
Image Burst() {
  Image im(256, 256);
  im.Fill([](int px, int py) {
    const float x = px + 0.5f - 128, y = py + 0.5f - 128;
    const float r = std::sqrt(x * x + y * y) / 128.f;
    const float rays = 0.5f + 0.5f * std::cos(12.f * std::atan2(y, x));
    const float fall = std::clamp(1.f - r, 0.f, 1.f);
    const float a = std::clamp(fall * fall * (0.35f + 0.65f * rays * rays) + 0.6f * std::pow(fall, 6.f), 0.f, 1.f);
    return Hex(0xffffff, a);
  });
  return im;
}

struct Entry {
  const char* name;
  Image image;
};

void Add(Files& out, const fs::path& folder, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) out.Add(folder / (std::string(e.name) + ".png"), PngBytes(e.image));
}

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-uigen", "RESOURCES_DIR",
                  "Writes the settings panel's and the HUD's sprites under RESOURCES_DIR/Textures/UI/{Settings,HUD}."};
  return Run(tool, argc, argv, [](const std::vector<fs::path>&, Files& out) {
    Add(out, "Textures/UI/Settings",
        {
            {"SwitchOn", Switch(true)},
            {"SwitchOff", Switch(false)},
            {"StarOn", StarSprite(true)},
            {"StarOff", StarSprite(false)},
            {"Smile", Smile()},
            {"Close", Close()},
            {"PanelSettings", Rounded(600, 760, 40)},
            {"PanelRate", Rounded(600, 680, 40)},
            {"ButtonWide", Rounded(360, 96, 48)},
            {"ButtonSmall", Rounded(250, 72, 36)},
        });
    Add(out, "Textures/UI/HUD",
        {
            {"ShopButton", ShopButton()},
            {"SettingButton", SettingButton()},
            {"ReplayButton", ReplayButton()},
            {"PipOn", Pip(0xc76a00, 0xffb000, 0.35f)},
            {"PipBoss", Pip(0x9c1c1c, 0xe8433a, 0.3f)},
            {"PipSlot", PipSlot()},
            {"GaugeTrack", Glass(256, 24, Hex(0x1c2233, 0.82f))},
            {"Crown", Crown()},
            {"BarFrame", Glass(520, 40, Hex(0x141824, 0.85f))},
            {"BarFill", BarFill(0)},
            {"BarFillDamaged", BarFill(3)},
            {"BarFillCritical", BarFill(6)},
            {"Banner", Rounded(640, 112, 56)},
            {"Line", Rounded(640, 64, 32)},
            {"Crosshair", Crosshair()},
            {"TapHand", TapHand()},
            {"TapRing", TapRing()},
            {"DangerVignette", DangerVignette()},
            {"DangerMark", DangerMark()},
            {"HitMark", HitMark()},
            {"MissMark", MissMark()},
            {"Burst", Burst()},
            {"Confetti", Rounded(16, 26, 4)},
        });
  });
}
