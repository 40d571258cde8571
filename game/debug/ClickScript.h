#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

// A tap asked for on the command line: "--click X,Y@FRAME". X and Y are whole screen pixels from the
// top-left corner, y down, as a person reads them off a screenshot; FRAME counts the run's frames
// from 0. Scripts use it to open screens in a window or headless.
struct ScriptedClick {
  int x = 0;
  int y = 0;
  int frame = 0;
};

class ClickScript {
 public:
  ClickScript() = delete;

  // Reads one "X,Y@FRAME"; empty with the reason (naming the flag and the text) when it is not that.
  static std::optional<ScriptedClick> Parse(std::string_view text, std::string& error);

  // The engine's point for the click's pixel (origin bottom-left, y up, at the pixel's centre), on a
  // screen of `screenSize` pixels: the point a mouse click on that pixel of the window reports.
  static engine::Vector2 ToScreenPoint(const ScriptedClick& click, engine::Vector2 screenSize);

  // Queues every click as a tap through InputScript (down on its frame, up on the next), frame 0
  // being the next frame the engine runs. Checks them all against the current Screen first: false,
  // with the offending click in `error`, when one lies off the screen, and then nothing is queued.
  static bool Queue(const std::vector<ScriptedClick>& clicks, std::string& error);
};
