// The guns, drawn as toys are: chunky solids in a few bright colours, each family with a silhouette of
// its own. Pistols are short and stand on a grip; the revolver shows its cylinder. The grenade
// launcher is a fat tube over a revolving drum, in olive with an orange mouth. Shotguns are long and
// wooden with thick barrels (a pump with red shells on its side, a side-by-side pair on a gold
// receiver). The automatics carry a magazine and a stock: a micro SMG with an orange stripe, a wooden
// rifle with an orange curved magazine, a white plasma gun with cyan light strips, a drum-fed gun with
// a finned barrel, and a golden six-barrelled minigun.
//
// Units are the gun rig's: x to the gun's right, y up, z along the barrel. Details that should show in
// play sit on the left side, the one the player sees (the gun stands right of the view and points a
// little left), and at the back, which faces the player.

#include "app/tools/gungen/Designs.h"

#include <cmath>

namespace gungen {
namespace {

using engine::MeshShape;
using P = Paint;

class Builder {
 public:
  explicit Builder(std::string name, float smoothness) : _design{std::move(name), smoothness, {}} {}

  void Box(Vector3 size, Vector3 position, P paint, Vector3 euler = {}) {
    _design.solids.push_back({MeshShape::Box, size, position, euler, paint});
  }
  void Ball(Vector3 size, Vector3 position, P paint) {
    _design.solids.push_back({MeshShape::Sphere, size, position, {}, paint});
  }
  // A round bar along the barrel, `length` long, whose front face is at z = `front`.
  void TubeZ(float diameter, float length, float x, float y, float front, P paint) {
    _design.solids.push_back(
        {MeshShape::Cylinder, {diameter, length, diameter}, {x, y, front - length * 0.5f}, {90, 0, 0}, paint});
  }
  // A round bar across the gun (a drum seen from the side), centred at `position`.
  void TubeX(float diameter, float length, Vector3 position, P paint) {
    _design.solids.push_back({MeshShape::Cylinder, {diameter, length, diameter}, position, {0, 0, 90}, paint});
  }
  // A round bar standing up (a shell in a side saddle).
  void TubeY(float diameter, float length, Vector3 position, P paint, Vector3 euler = {}) {
    _design.solids.push_back({MeshShape::Cylinder, {diameter, length, diameter}, position, euler, paint});
  }
  Design Done() { return std::move(_design); }

 private:
  Design _design;
};

Design Pistol() {
  Builder b("PISTON1", 0.55f);
  b.TubeZ(0.024f, 0.03f, 0, 0, 0, P::Gunmetal);
  b.Box({0.056f, 0.062f, 0.26f}, {0, 0.008f, -0.135f}, P::Steel);  // slide
  b.Box({0.03f, 0.008f, 0.24f}, {0, 0.042f, -0.135f}, P::Chrome);  // top rib
  for (float z : {-0.215f, -0.23f, -0.245f}) b.Box({0.06f, 0.044f, 0.006f}, {0, 0.01f, z}, P::Polymer);
  b.Box({0.01f, 0.014f, 0.012f}, {0, 0.05f, -0.02f}, P::Orange);           // front sight
  b.Box({0.034f, 0.014f, 0.014f}, {0, 0.05f, -0.25f}, P::Polymer);         // rear sight
  b.Box({0.008f, 0.008f, 0.006f}, {-0.009f, 0.056f, -0.258f}, P::Orange);  // its dots
  b.Box({0.008f, 0.008f, 0.006f}, {0.009f, 0.056f, -0.258f}, P::Orange);
  b.Box({0.05f, 0.035f, 0.2f}, {0, -0.036f, -0.15f}, P::Polymer);     // frame
  b.Box({0.012f, 0.012f, 0.075f}, {0, -0.082f, -0.13f}, P::Polymer);  // trigger guard
  b.Box({0.012f, 0.04f, 0.012f}, {0, -0.07f, -0.095f}, P::Polymer);
  b.Box({0.01f, 0.034f, 0.01f}, {0, -0.066f, -0.145f}, P::Steel, {-15, 0, 0});     // trigger
  b.Box({0.048f, 0.15f, 0.068f}, {0, -0.115f, -0.225f}, P::Polymer, {-14, 0, 0});  // grip
  b.Box({0.054f, 0.105f, 0.048f}, {0, -0.118f, -0.228f}, P::Teal, {-14, 0, 0});    // grip panels
  b.Box({0.052f, 0.016f, 0.07f}, {0, -0.19f, -0.244f}, P::Polymer, {-14, 0, 0});   // magazine base
  return b.Done();
}

Design Revolver() {
  Builder b("PISTON2", 0.8f);
  b.TubeZ(0.034f, 0.18f, 0, 0, -0.002f, P::Chrome);                // barrel
  b.TubeZ(0.04f, 0.012f, 0, 0, 0, P::Steel);                       // crown
  b.Box({0.016f, 0.018f, 0.18f}, {0, 0.022f, -0.09f}, P::Chrome);  // top rib
  b.Box({0.007f, 0.022f, 0.014f}, {0, 0.038f, -0.012f}, P::Red);   // front sight
  b.TubeZ(0.02f, 0.13f, 0, -0.026f, -0.035f, P::Steel);            // ejector rod housing
  b.TubeZ(0.09f, 0.075f, 0, -0.008f, -0.18f, P::Steel);            // cylinder
  for (int i = 0; i < 6; ++i) {                                    // its chambers, brass at the back
    const float a = static_cast<float>(i) * 3.14159265f / 3 + 0.5236f;
    b.TubeZ(0.018f, 0.077f, 0.032f * std::cos(a), -0.008f + 0.032f * std::sin(a), -0.179f, P::Gunmetal);
    b.TubeZ(0.014f, 0.004f, 0.032f * std::cos(a), -0.008f + 0.032f * std::sin(a), -0.254f, P::Brass);
  }
  b.Box({0.042f, 0.082f, 0.14f}, {0, -0.01f, -0.22f}, P::Chrome);                  // frame
  b.Box({0.032f, 0.02f, 0.14f}, {0, 0.038f, -0.225f}, P::Chrome);                  // top strap
  b.Box({0.016f, 0.04f, 0.022f}, {0, 0.045f, -0.295f}, P::Gunmetal, {-30, 0, 0});  // hammer
  b.Box({0.012f, 0.012f, 0.065f}, {0, -0.07f, -0.225f}, P::Chrome);                // trigger guard
  b.Box({0.01f, 0.034f, 0.01f}, {0, -0.058f, -0.235f}, P::Gold, {-15, 0, 0});      // trigger
  b.Box({0.046f, 0.14f, 0.064f}, {0, -0.095f, -0.29f}, P::Wood, {-24, 0, 0});      // grip
  b.Box({0.05f, 0.018f, 0.07f}, {0, -0.158f, -0.318f}, P::Gold, {-24, 0, 0});      // grip cap
  return b.Done();
}

Design GrenadeLauncher() {
  Builder b("LAUNCHER1", 0.35f);
  b.TubeZ(0.07f, 0.004f, 0, 0, 0, P::Rubber);        // the bore, dark
  b.TubeZ(0.116f, 0.03f, 0, 0, -0.001f, P::Orange);  // mouth ring
  b.TubeZ(0.102f, 0.22f, 0, 0, -0.03f, P::Olive);    // tube
  b.TubeZ(0.106f, 0.02f, 0, 0, -0.09f, P::Yellow);   // warning band
  b.TubeZ(0.106f, 0.02f, 0, 0, -0.13f, P::Polymer);
  b.Box({0.042f, 0.09f, 0.048f}, {0, -0.09f, -0.13f}, P::Polymer, {8, 0, 0});  // front grip
  b.TubeZ(0.13f, 0.012f, 0, -0.02f, -0.245f, P::OliveDark);                    // drum plates
  b.TubeZ(0.17f, 0.12f, 0, -0.02f, -0.257f, P::Gunmetal);                      // drum
  for (int i = 0; i < 6; ++i) {                                                // its six chambers
    const float a = static_cast<float>(i) * 3.14159265f / 3;
    b.TubeZ(0.045f, 0.124f, 0.068f * std::cos(a), -0.02f + 0.068f * std::sin(a), -0.255f, P::Steel);
  }
  b.TubeZ(0.13f, 0.012f, 0, -0.02f, -0.377f, P::OliveDark);
  b.Box({0.07f, 0.09f, 0.13f}, {0, 0.005f, -0.45f}, P::Olive);                  // receiver
  b.Box({0.03f, 0.02f, 0.34f}, {0, 0.07f, -0.3f}, P::Polymer);                  // top rail
  b.Box({0.05f, 0.05f, 0.06f}, {0, 0.1f, -0.34f}, P::Polymer);                  // sight
  b.Box({0.036f, 0.03f, 0.004f}, {0, 0.102f, -0.371f}, P::Red);                 // its lens, seen from behind
  b.Box({0.048f, 0.13f, 0.058f}, {0, -0.1f, -0.46f}, P::Polymer, {-15, 0, 0});  // grip
  b.Box({0.012f, 0.012f, 0.07f}, {0, -0.06f, -0.41f}, P::Polymer);              // trigger guard
  b.Box({0.054f, 0.1f, 0.1f}, {0, -0.02f, -0.56f}, P::Tan);                     // stock
  b.Box({0.058f, 0.11f, 0.02f}, {0, -0.02f, -0.62f}, P::Rubber);                // butt pad
  return b.Done();
}

Design PumpShotgun() {
  Builder b("SHOTGUN1", 0.45f);
  b.TubeZ(0.038f, 0.4f, 0, 0, 0, P::Gunmetal);                       // barrel
  b.Ball({0.014f, 0.014f, 0.014f}, {0, 0.022f, -0.012f}, P::Brass);  // bead sight
  b.TubeZ(0.032f, 0.34f, 0, -0.038f, -0.032f, P::Gunmetal);          // tube magazine
  b.TubeZ(0.036f, 0.012f, 0, -0.038f, -0.03f, P::Steel);             // its cap
  b.Box({0.058f, 0.054f, 0.15f}, {0, -0.04f, -0.17f}, P::Wood);      // pump
  for (float z : {-0.115f, -0.14f, -0.165f, -0.19f, -0.215f})
    b.Box({0.062f, 0.058f, 0.008f}, {0, -0.04f, z}, P::WoodDark);
  b.Box({0.052f, 0.08f, 0.16f}, {0, -0.016f, -0.46f}, P::Polymer);         // receiver
  b.Box({0.004f, 0.05f, 0.1f}, {-0.028f, -0.014f, -0.455f}, P::Gunmetal);  // shell saddle
  for (int i = 0; i < 4; ++i) {                                            // red shells, brass heads
    const float z = -0.42f - 0.024f * static_cast<float>(i);
    b.TubeY(0.018f, 0.044f, {-0.035f, -0.008f, z}, P::Red);
    b.TubeY(0.019f, 0.01f, {-0.035f, -0.035f, z}, P::Brass);
  }
  b.Box({0.012f, 0.012f, 0.07f}, {0, -0.07f, -0.48f}, P::Polymer);           // trigger guard
  b.Box({0.042f, 0.07f, 0.1f}, {0, -0.06f, -0.565f}, P::Wood, {22, 0, 0});   // wrist
  b.Box({0.048f, 0.09f, 0.1f}, {0, -0.085f, -0.64f}, P::Wood, {8, 0, 0});    // stock
  b.Box({0.052f, 0.1f, 0.02f}, {0, -0.09f, -0.695f}, P::Rubber, {8, 0, 0});  // butt pad
  return b.Done();
}

Design DoubleBarrel() {
  Builder b("SHOTGUN2", 0.6f);
  for (float x : {-0.019f, 0.019f}) {
    b.TubeZ(0.036f, 0.36f, x, 0, -0.001f, P::Steel);  // barrels
    b.TubeZ(0.024f, 0.004f, x, 0, 0.0f, P::Rubber);   // their mouths
  }
  b.Box({0.012f, 0.014f, 0.36f}, {0, 0.018f, -0.18f}, P::Gunmetal);  // rib
  b.Ball({0.012f, 0.012f, 0.012f}, {0, 0.03f, -0.012f}, P::Brass);   // bead
  b.Box({0.062f, 0.04f, 0.16f}, {0, -0.032f, -0.25f}, P::WoodDark);  // forend
  b.Box({0.074f, 0.07f, 0.11f}, {0, -0.008f, -0.41f}, P::Gold);      // receiver
  b.Box({0.078f, 0.03f, 0.07f}, {0, -0.008f, -0.41f}, P::GoldDark);  // its engraving band
  for (float x : {-0.016f, 0.016f})
    b.Box({0.012f, 0.03f, 0.02f}, {x, 0.035f, -0.46f}, P::Gunmetal, {-35, 0, 0});  // hammers
  b.Box({0.012f, 0.012f, 0.06f}, {0, -0.055f, -0.43f}, P::Gold);                   // trigger guard
  b.Box({0.044f, 0.07f, 0.1f}, {0, -0.05f, -0.51f}, P::WoodDark, {18, 0, 0});      // wrist
  b.Box({0.05f, 0.09f, 0.13f}, {0, -0.08f, -0.6f}, P::WoodDark, {10, 0, 0});       // stock
  b.Box({0.054f, 0.1f, 0.018f}, {0, -0.09f, -0.668f}, P::Rubber, {10, 0, 0});      // butt pad
  return b.Done();
}

Design MicroSmg() {
  Builder b("SMG1", 0.5f);
  b.TubeZ(0.03f, 0.02f, 0, 0, 0, P::Gunmetal);                                   // muzzle nut
  b.TubeZ(0.024f, 0.06f, 0, 0, -0.01f, P::Steel);                                // barrel
  b.Box({0.056f, 0.072f, 0.26f}, {0, 0, -0.18f}, P::Polymer);                    // receiver
  b.Box({0.06f, 0.018f, 0.17f}, {0, -0.012f, -0.16f}, P::Orange);                // side stripe
  b.Box({0.058f, 0.016f, 0.22f}, {0, 0.044f, -0.18f}, P::Gunmetal);              // top cover
  b.Box({0.016f, 0.016f, 0.022f}, {0, 0.058f, -0.11f}, P::Orange);               // cocking knob
  b.Box({0.012f, 0.026f, 0.012f}, {0, 0.06f, -0.07f}, P::Polymer);               // front sight
  b.Box({0.046f, 0.16f, 0.06f}, {0, -0.11f, -0.215f}, P::Polymer, {-6, 0, 0});   // grip and magazine
  b.Box({0.052f, 0.022f, 0.066f}, {0, -0.19f, -0.224f}, P::Orange, {-6, 0, 0});  // magazine base
  b.Box({0.012f, 0.012f, 0.07f}, {0, -0.065f, -0.15f}, P::Polymer);              // trigger guard
  for (float x : {-0.022f, 0.022f}) b.Box({0.009f, 0.009f, 0.14f}, {x, -0.012f, -0.37f}, P::Steel);  // wire stock
  b.Box({0.054f, 0.07f, 0.01f}, {0, -0.03f, -0.44f}, P::Steel);                                      // butt plate
  return b.Done();
}

Design AssaultRifle() {
  Builder b("SMG2", 0.4f);
  b.TubeZ(0.034f, 0.045f, 0, 0, 0, P::Polymer);                     // muzzle brake
  b.TubeZ(0.022f, 0.2f, 0, 0, -0.04f, P::Gunmetal);                 // barrel
  b.Box({0.012f, 0.045f, 0.012f}, {0, 0.03f, -0.07f}, P::Polymer);  // front sight
  b.TubeZ(0.02f, 0.14f, 0, 0.032f, -0.1f, P::Gunmetal);             // gas tube
  b.Box({0.054f, 0.052f, 0.14f}, {0, -0.006f, -0.25f}, P::Wood);    // handguard
  b.Box({0.042f, 0.028f, 0.13f}, {0, 0.034f, -0.25f}, P::Wood);
  b.Box({0.054f, 0.072f, 0.22f}, {0, 0.0f, -0.42f}, P::Gunmetal);              // receiver
  b.Box({0.05f, 0.02f, 0.2f}, {0, 0.045f, -0.43f}, P::Steel);                  // dust cover
  b.Box({0.014f, 0.014f, 0.024f}, {-0.03f, 0.02f, -0.38f}, P::Steel);          // charging handle
  b.Box({0.038f, 0.09f, 0.06f}, {0, -0.075f, -0.36f}, P::Orange, {10, 0, 0});  // curved magazine
  b.Box({0.038f, 0.08f, 0.056f}, {0, -0.145f, -0.345f}, P::Orange, {26, 0, 0});
  b.Box({0.04f, 0.012f, 0.06f}, {0, -0.185f, -0.325f}, P::Polymer, {26, 0, 0});
  b.Box({0.012f, 0.012f, 0.07f}, {0, -0.06f, -0.44f}, P::Polymer);               // trigger guard
  b.Box({0.042f, 0.11f, 0.046f}, {0, -0.085f, -0.5f}, P::Polymer, {-18, 0, 0});  // grip
  b.Box({0.046f, 0.085f, 0.18f}, {0, -0.03f, -0.62f}, P::Wood, {6, 0, 0});       // stock
  b.Box({0.05f, 0.095f, 0.016f}, {0, -0.035f, -0.712f}, P::Polymer, {6, 0, 0});  // butt plate
  return b.Done();
}

Design PlasmaSmg() {
  Builder b("SMG3", 0.75f);
  b.TubeZ(0.028f, 0.012f, 0, 0, 0, P::Cyan);  // emitter
  b.TubeZ(0.05f, 0.05f, 0, 0, -0.006f, P::Gunmetal);
  b.Box({0.064f, 0.074f, 0.09f}, {0, 0, -0.09f}, P::Blue);        // nose
  b.Box({0.074f, 0.104f, 0.34f}, {0, -0.012f, -0.3f}, P::White);  // body
  b.Box({0.078f, 0.014f, 0.28f}, {0, 0.012f, -0.3f}, P::Cyan);    // light strips
  b.Box({0.078f, 0.01f, 0.2f}, {0, -0.04f, -0.31f}, P::Blue);
  b.Box({0.032f, 0.03f, 0.2f}, {0, 0.055f, -0.28f}, P::Blue);                   // top rail
  b.Box({0.05f, 0.036f, 0.05f}, {0, 0.084f, -0.33f}, P::Gunmetal);              // sight
  b.Box({0.036f, 0.024f, 0.004f}, {0, 0.084f, -0.356f}, P::Cyan);               // its screen, facing the player
  b.Box({0.042f, 0.11f, 0.05f}, {0, -0.11f, -0.2f}, P::Gunmetal, {-12, 0, 0});  // grip
  b.Box({0.012f, 0.012f, 0.06f}, {0, -0.075f, -0.16f}, P::Gunmetal);            // trigger guard
  b.Box({0.044f, 0.09f, 0.056f}, {0, -0.1f, -0.36f}, P::Blue);                  // power cell
  b.Box({0.046f, 0.05f, 0.03f}, {0, -0.1f, -0.36f}, P::Cyan);                   // its window
  b.Box({0.078f, 0.116f, 0.04f}, {0, -0.02f, -0.49f}, P::Gunmetal);             // butt
  b.Box({0.08f, 0.02f, 0.042f}, {0, 0.012f, -0.49f}, P::Cyan);
  return b.Done();
}

Design DrumGun() {
  Builder b("SMG4", 0.5f);
  b.TubeZ(0.036f, 0.03f, 0, 0, 0, P::Gunmetal);    // compensator
  b.TubeZ(0.026f, 0.18f, 0, 0, -0.03f, P::Steel);  // barrel
  for (int i = 0; i < 5; ++i)                      // cooling fins
    b.TubeZ(0.05f, 0.01f, 0, 0, -0.05f - 0.024f * static_cast<float>(i), P::Gunmetal);
  b.Box({0.036f, 0.1f, 0.046f}, {0, -0.07f, -0.19f}, P::WoodDark, {12, 0, 0});  // front grip
  b.Ball({0.044f, 0.03f, 0.05f}, {0, -0.122f, -0.2f}, P::WoodDark);
  b.Box({0.056f, 0.072f, 0.22f}, {0, 0, -0.33f}, P::Gunmetal);  // receiver
  b.Box({0.04f, 0.016f, 0.2f}, {0, 0.043f, -0.33f}, P::Steel);
  b.Box({0.014f, 0.014f, 0.02f}, {0, 0.057f, -0.3f}, P::Brass);  // cocking knob
  b.TubeX(0.17f, 0.064f, {0, -0.105f, -0.3f}, P::Gunmetal);      // drum
  b.TubeX(0.11f, 0.07f, {0, -0.105f, -0.3f}, P::Brass);          // its caps
  b.TubeX(0.03f, 0.076f, {0, -0.105f, -0.3f}, P::Gunmetal);
  b.Box({0.04f, 0.1f, 0.046f}, {0, -0.08f, -0.42f}, P::WoodDark, {-16, 0, 0});  // grip
  b.Box({0.046f, 0.08f, 0.19f}, {0, -0.03f, -0.53f}, P::WoodDark, {8, 0, 0});   // stock
  b.Box({0.05f, 0.09f, 0.016f}, {0, -0.038f, -0.624f}, P::Polymer, {8, 0, 0});  // butt plate
  return b.Done();
}

Design Minigun() {
  Builder b("SMG5", 0.85f);
  for (int i = 0; i < 6; ++i) {  // six barrels round a spindle
    const float a = static_cast<float>(i) * 3.14159265f / 3;
    b.TubeZ(0.024f, 0.38f, 0.032f * std::cos(a), 0.032f * std::sin(a), 0, P::Gold);
  }
  b.TubeZ(0.024f, 0.38f, 0, 0, -0.004f, P::GoldDark);
  for (float front : {-0.03f, -0.2f}) b.TubeZ(0.1f, 0.022f, 0, 0, front, P::GoldDark);  // clamps
  b.TubeZ(0.108f, 0.13f, 0, 0, -0.37f, P::Gold);                                        // rotor housing
  b.TubeZ(0.112f, 0.016f, 0, 0, -0.4f, P::Red);
  b.Box({0.1f, 0.11f, 0.15f}, {0, 0, -0.57f}, P::GoldDark);        // motor
  b.Box({0.09f, 0.09f, 0.1f}, {-0.085f, -0.03f, -0.54f}, P::Red);  // ammo box, left
  b.Box({0.094f, 0.016f, 0.104f}, {-0.085f, 0.016f, -0.54f}, P::Gunmetal);
  for (int i = 0; i < 4; ++i)  // the belt
    b.Box({0.024f, 0.016f, 0.014f},
          {-0.04f, -0.01f + 0.012f * static_cast<float>(i), -0.5f + 0.012f * static_cast<float>(i)}, P::Brass,
          {0, 0, 30});
  for (float z : {-0.5f, -0.62f}) b.Box({0.02f, 0.05f, 0.02f}, {0, 0.075f, z}, P::Polymer);  // carry handle
  b.Box({0.02f, 0.016f, 0.14f}, {0, 0.1f, -0.56f}, P::Polymer);
  b.Box({0.036f, 0.1f, 0.042f}, {0, -0.1f, -0.6f}, P::Polymer, {-15, 0, 0});  // grip
  b.Box({0.03f, 0.09f, 0.036f}, {0, -0.1f, -0.33f}, P::Polymer, {10, 0, 0});  // front handle
  return b.Done();
}

}  // namespace

std::vector<Design> Designs() {
  return {Pistol(),   Revolver(),     GrenadeLauncher(), PumpShotgun(), DoubleBarrel(),
          MicroSmg(), AssaultRifle(), PlasmaSmg(),       DrumGun(),     Minigun()};
}

}  // namespace gungen
