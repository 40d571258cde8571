#pragma once
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
struct Registrar;
}

// Logs a press of the button it sits on: bind the button's onClick to
// "ButtonClickLog.LogEventButtonClick", and name the screen and the button in the scene. The record
// is "reward_view" with "button_pos" = nameScreen + "_" + nameButton.
class ButtonClickLog : public engine::Behaviour {
 public:
  const std::string& nameScreen() const { return _nameScreen; }
  const std::string& nameButton() const { return _nameButton; }

  void LogEventButtonClick();

 private:
  static engine::Registrar _content;  // registers the private authored fields and the action
  std::string _nameScreen;
  std::string _nameButton;
};
