/*
 * Turns script calls into InputEvents and queues each at once through Input::PostAt, due at the
 * absolute frame FrameNumber gives. Tap, Hold, Drag and KeyPress are built from the single-event
 * calls, so a gesture is a press and a later release in the same queue. The frame-based calls
 * return the script for chaining, while SetPointer goes through Input::Post and has no script
 * frame.
 */
#include "engine/input/InputScript.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

// With frameCount() at 100 the base is 101, so script frame 0 is 101 and frame 10 is 111.
InputScript::InputScript() : _base(Time::frameCount() + 1) {}

InputScript& InputScript::MoveTo(int frame, Vector2 position) {
  Input::PostAt(FrameNumber(frame), InputEvent::Move(position));
  return *this;
}

InputScript& InputScript::Press(int frame, Vector2 position, int button) {
  Input::PostAt(FrameNumber(frame), InputEvent::Down(position, button));
  return *this;
}

InputScript& InputScript::Release(int frame, int button) {
  Input::PostAt(FrameNumber(frame), InputEvent::UpHere(button));
  return *this;
}

InputScript& InputScript::Release(int frame, Vector2 position, int button) {
  Input::PostAt(FrameNumber(frame), InputEvent::Up(position, button));
  return *this;
}

InputScript& InputScript::Tap(int frame, Vector2 position) { return Hold(frame, position, 1); }

// The release comes at least one frame after the press, even for a `frames` of 0 or less.
InputScript& InputScript::Hold(int frame, Vector2 position, int frames) {
  Press(frame, position);
  return Release(frame + std::max(frames, 1), position);
}

InputScript& InputScript::Drag(int frame, Vector2 from, Vector2 to, int frames) {
  frames = std::max(frames, 1);
  Press(frame, from);
  // From x 0 to 100 over 4 frames, the moves go to 25, 50 and 75; the release brings 100. The cast
  // keeps i / frames from being an integer division, which would give 0.
  for (int i = 1; i < frames; ++i) MoveTo(frame + i, from + (to - from) * (static_cast<float>(i) / frames));
  return Release(frame + frames, to);
}

InputScript& InputScript::KeyDown(int frame, KeyCode key) {
  Input::PostAt(FrameNumber(frame), InputEvent::Key(key, true));
  return *this;
}

InputScript& InputScript::KeyUp(int frame, KeyCode key) {
  Input::PostAt(FrameNumber(frame), InputEvent::Key(key, false));
  return *this;
}

InputScript& InputScript::KeyPress(int frame, KeyCode key, int frames) {
  KeyDown(frame, key);
  return KeyUp(frame + std::max(frames, 1), key);
}

InputScript& InputScript::Type(int frame, std::string text) {
  Input::PostAt(FrameNumber(frame), InputEvent::Typed(std::move(text)));
  return *this;
}

InputScript& InputScript::Focus(int frame, bool focused) {
  Input::PostAt(FrameNumber(frame), InputEvent::FocusChange(focused));
  return *this;
}

void InputScript::SetPointer(Vector2 position, bool down) { Input::Post(InputEvent::Set(position, down)); }

}  // namespace engine
