#pragma once
// The ten guns as solids, each solid painted with one colour of the shared gun palette.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace gungen {

using engine::Vector3;

// The palette's colours, in cell order (see Palette in gungen.cpp).
enum class Paint {
  Gunmetal,
  Steel,
  Chrome,
  Polymer,
  Wood,
  WoodDark,
  Olive,
  OliveDark,
  Tan,
  Orange,
  Red,
  Teal,
  Blue,
  Cyan,
  Gold,
  GoldDark,
  White,
  Yellow,
  Brass,
  Rubber,
  Count
};

struct Solid {
  engine::MeshShape shape;
  Vector3 size;
  Vector3 position;
  Vector3 euler;  // degrees
  Paint paint;
};

struct Design {
  std::string name;  // the catalogue's gun name, and the files' names
  float smoothness;  // of its one material
  std::vector<Solid> solids;
};

// Every gun in catalogue order. The barrel runs along +z with its mouth's centre at the origin, where
// the gun rig's muzzle is: nothing of a gun lies in front of z = 0.
std::vector<Design> Designs();

}  // namespace gungen
