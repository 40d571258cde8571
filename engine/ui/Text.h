#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {

// A UI label: one string in the UI font at a pixel size, tinted by colour.
class Text : public Behaviour {
 public:
  std::string text;
  Color color = Color::Black();
  int fontSize = 14;
};

}  // namespace engine
