#pragma once
#include <cstdint>
#include <string>

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace engine {

// Drives input without a device, through the same queue as the window back end: tests and the autoplay
// bot. Frames of a script count from its creation: frame 0 is the next frame the engine runs, frame 1 the
// one after. Every call queues at once; the script object need not outlive its frames.
//
//   InputScript script;
//   script.Tap(0, {360, 640}).Hold(10, {100, 900}, 60);  // tap now, then hold for a second at 60 fps
//
// Positions are screen pixels, origin bottom-left (see Input).
class InputScript {
 public:
  InputScript();

  // The Time::frameCount() value of the script's frame `frame`.
  int64_t FrameNumber(int frame) const { return _base + frame; }

  InputScript& MoveTo(int frame, Vector2 position);
  InputScript& Press(int frame, Vector2 position, int button = 0);
  // Releases where the pointer is at that frame.
  InputScript& Release(int frame, int button = 0);
  InputScript& Release(int frame, Vector2 position, int button = 0);
  // Down on `frame`, up on the next frame.
  InputScript& Tap(int frame, Vector2 position);
  // Down on `frame`, held for `frames` frames (frame .. frame + frames - 1), up on frame + frames.
  InputScript& Hold(int frame, Vector2 position, int frames);
  // Press and drag: down at `from` on `frame`, moving in a straight line to `to` over `frames` frames,
  // released there on frame + frames.
  InputScript& Drag(int frame, Vector2 from, Vector2 to, int frames);

  InputScript& KeyDown(int frame, KeyCode key);
  InputScript& KeyUp(int frame, KeyCode key);
  // Down on `frame`, up `frames` frames later.
  InputScript& KeyPress(int frame, KeyCode key, int frames = 1);
  InputScript& Type(int frame, std::string text);
  InputScript& Focus(int frame, bool focused);

  // Direct drive for code that decides frame by frame (the autoplay bot): the next frame sees the
  // pointer at `position`, down or not; a change of the down state reports a press or release.
  static void SetPointer(Vector2 position, bool down);

 private:
  int64_t _base;
};

}  // namespace engine
