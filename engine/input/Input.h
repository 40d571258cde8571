#pragma once
#include <cstdint>
#include <string>

#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace engine {

struct StateRegistrar;

// Sees every input event as it is latched, before the game does, and may keep it from the game: the
// developer overlay takes the touches that land on its windows this way. One at a time.
class InputFilter {
 public:
  virtual ~InputFilter() = default;
  // True when the event is the filter's alone: the game's input state never sees it.
  virtual bool Take(const InputEvent& event) = 0;
};

// What the input devices did, as of the start of this frame. Events reach a queue (from the window back
// end, the scripted driver or the autoplay bot) and are latched once per frame at the start of the frame:
// a press or release is reported for exactly that frame, held state stays until released.
//
// The pointer is the mouse or the first touch: a touch is button 0. Positions are screen pixels with the
// origin at the bottom-left corner, y up, matching Camera::ScreenToWorldPoint. The pointer starts at
// (0, 0) and keeps its last position when released.
class Input {
 public:
  static constexpr int kPointerButtons = 3;

  static Vector3 mousePosition();
  // Held now.
  static bool GetMouseButton(int button);
  // Went down / up during the events latched this frame. A press and release that both arrive before one
  // frame report both, and the button is not held afterwards.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  // Text typed since the last frame (UTF-8), for input fields.
  static const std::string& inputString();

  // Queues an event for the next frame's latch (the current frame's, when posted before the input system
  // ran this frame, as a window back end does at the start of the frame).
  static void Post(const InputEvent& event);
  // Queues an event for the latch of frame `frame` (a Time::frameCount() value); a frame already past
  // means the next latch. Events of one frame apply in the order they were posted.
  static void PostAt(int64_t frame, const InputEvent& event);
  // Events waiting in the queue.
  static size_t pendingCount();

  // Hears every event as a frame's latch applies it, with the frame (a replay recorder). One at a time;
  // nullptr removes it. It runs on the main thread inside the latch and must not post input.
  using LatchObserver = void (*)(int64_t frame, const InputEvent& event, void* context);
  static void SetLatchObserver(LatchObserver observer, void* context);
  // Installs the filter (nullptr removes it). The owner removes it before it goes; every run starts
  // without one.
  static void SetFilter(InputFilter* filter);
  static InputFilter* filter();

 private:
  friend class InputSystem;
  // Applies the events due by `frame`. Focus changes are forwarded to Application once every event of
  // the frame is applied, so focus hooks see the frame's final input state. Losing focus releases every
  // held button and key (their release shows this frame): the window would not see those releases.
  static void Latch(int64_t frame);
  static void Reset();
  static void Apply(const InputEvent& e);
  // Registers Reset with ProcessState: every run starts with nothing held and an empty queue.
  static const StateRegistrar _reset;
  // The observer is the executable's (host state): a run's reset leaves it.
  static const StateRegistrar _observerReset;
};

}  // namespace engine
