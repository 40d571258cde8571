#include "engine/input/Input.h"

#include <map>
#include <mutex>
#include <vector>

#include "engine/core/Application.h"

namespace engine {
namespace {

// Keyed by the frame that latches an event; 0 is "the next latch". A multimap keeps the posting order of
// equal keys. Guarded because a platform layer may post from its own thread.
std::mutex gQueueMutex;
std::multimap<int64_t, InputEvent> gQueue;

struct Flags {
  bool held = false, down = false, up = false;
};

struct State {
  Vector2 position;
  Flags buttons[Input::kPointerButtons];
  Flags keys[kKeyCodeCount];
  std::string inputString;
};
State gState;

bool ValidButton(int button) { return button >= 0 && button < Input::kPointerButtons; }
int KeyIndex(KeyCode key) {
  int k = static_cast<int>(key);
  return k > 0 && k < kKeyCodeCount ? k : -1;
}

void PointerTo(int button, bool down) {
  if (!ValidButton(button)) return;
  Flags& f = gState.buttons[button];
  if (f.held == down) return;
  f.held = down;
  (down ? f.down : f.up) = true;
}

void KeyTo(KeyCode key, bool down) {
  int k = KeyIndex(key);
  if (k < 0) return;
  Flags& f = gState.keys[k];
  if (f.held == down) return;
  f.held = down;
  (down ? f.down : f.up) = true;
}

void ReleaseAll() {
  for (int b = 0; b < Input::kPointerButtons; ++b) PointerTo(b, false);
  for (int k = 1; k < kKeyCodeCount; ++k) KeyTo(static_cast<KeyCode>(k), false);
}

}  // namespace

Vector3 Input::mousePosition() { return {gState.position.x, gState.position.y, 0}; }
const std::string& Input::inputString() { return gState.inputString; }

bool Input::GetMouseButton(int button) { return ValidButton(button) && gState.buttons[button].held; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && gState.buttons[button].down; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && gState.buttons[button].up; }

bool Input::GetKey(KeyCode key) {
  int k = KeyIndex(key);
  return k >= 0 && gState.keys[k].held;
}
bool Input::GetKeyDown(KeyCode key) {
  int k = KeyIndex(key);
  return k >= 0 && gState.keys[k].down;
}
bool Input::GetKeyUp(KeyCode key) {
  int k = KeyIndex(key);
  return k >= 0 && gState.keys[k].up;
}
bool Input::anyKey() {
  for (const Flags& f : gState.keys)
    if (f.held) return true;
  return false;
}

void Input::Post(const InputEvent& event) { PostAt(0, event); }

void Input::PostAt(int64_t frame, const InputEvent& event) {
  std::lock_guard lock(gQueueMutex);
  gQueue.emplace(frame < 0 ? 0 : frame, event);
}

size_t Input::pendingCount() {
  std::lock_guard lock(gQueueMutex);
  return gQueue.size();
}

void Input::Latch(int64_t frame) {
  for (Flags& f : gState.buttons) f.down = f.up = false;
  for (Flags& f : gState.keys) f.down = f.up = false;
  gState.inputString.clear();

  std::vector<InputEvent> due;
  {
    std::lock_guard lock(gQueueMutex);
    auto end = gQueue.upper_bound(frame);
    for (auto it = gQueue.begin(); it != end; ++it) due.push_back(std::move(it->second));
    gQueue.erase(gQueue.begin(), end);
  }
  std::vector<bool> focusChanges;
  for (const InputEvent& e : due) {
    if (e.type == InputEvent::Type::Focus) {
      if (!e.focused) ReleaseAll();
      focusChanges.push_back(e.focused);
    } else {
      Apply(e);
    }
  }
  for (bool focused : focusChanges) Application::NotifyFocus(focused);
}

void Input::Apply(const InputEvent& e) {
  using T = InputEvent::Type;
  const bool pointer = e.type == T::PointerMove || e.type == T::PointerDown || e.type == T::PointerUp ||
                       e.type == T::PointerSet;
  if (pointer && !e.keepPosition) gState.position = e.position;
  switch (e.type) {
    case T::PointerMove:
      break;
    case T::PointerDown:
      PointerTo(e.button, true);
      break;
    case T::PointerUp:
      PointerTo(e.button, false);
      break;
    case T::PointerSet:
      PointerTo(0, e.down);
      break;
    case T::KeyDown:
      KeyTo(e.key, true);
      break;
    case T::KeyUp:
      KeyTo(e.key, false);
      break;
    case T::Text:
      gState.inputString += e.text;
      break;
    case T::Focus:
      break;
  }
}

void Input::Reset() {
  {
    std::lock_guard lock(gQueueMutex);
    gQueue.clear();
  }
  gState = State();
}

}  // namespace engine
