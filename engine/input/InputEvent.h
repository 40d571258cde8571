#pragma once
#include <string>

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace engine {

// One thing that happened on an input device, queued until the frame that latches it. Positions are
// screen pixels with the origin at the bottom-left corner, x to the right and y up (the convention of
// Camera::ScreenToWorldPoint); a window back end converts from its own top-left coordinates.
struct InputEvent {
  enum class Type {
    PointerMove,  // position
    PointerDown,  // button, position
    PointerUp,    // button, position
    PointerSet,   // position, down: the pointer's whole state, for drivers that set it frame by frame
    KeyDown,      // key
    KeyUp,        // key
    Text,         // text typed (UTF-8)
    Focus,        // focused
  };

  Type type = Type::PointerMove;
  Vector2 position;
  int button = 0;  // 0 primary (touch), 1 secondary, 2 middle
  bool down = false;
  bool keepPosition = false;  // a pointer event that leaves the pointer where it is
  bool focused = true;
  KeyCode key = KeyCode::None;
  std::string text;

  static InputEvent Move(Vector2 p) { return Pointer(Type::PointerMove, p, 0); }
  static InputEvent Down(Vector2 p, int button = 0) { return Pointer(Type::PointerDown, p, button); }
  static InputEvent Up(Vector2 p, int button = 0) { return Pointer(Type::PointerUp, p, button); }
  // A release wherever the pointer is when it is latched.
  static InputEvent UpHere(int button = 0) {
    InputEvent e = Pointer(Type::PointerUp, {}, button);
    e.keepPosition = true;
    return e;
  }
  static InputEvent Set(Vector2 p, bool isDown) {
    InputEvent e = Pointer(Type::PointerSet, p, 0);
    e.down = isDown;
    return e;
  }
  static InputEvent Key(KeyCode k, bool isDown) {
    InputEvent e;
    e.type = isDown ? Type::KeyDown : Type::KeyUp;
    e.key = k;
    return e;
  }
  static InputEvent Typed(std::string s) {
    InputEvent e;
    e.type = Type::Text;
    e.text = std::move(s);
    return e;
  }
  static InputEvent FocusChange(bool isFocused) {
    InputEvent e;
    e.type = Type::Focus;
    e.focused = isFocused;
    return e;
  }

 private:
  static InputEvent Pointer(Type t, Vector2 p, int b) {
    InputEvent e;
    e.type = t;
    e.position = p;
    e.button = b;
    return e;
  }
};

}  // namespace engine
