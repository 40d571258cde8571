#include "engine/input/Input.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/ProcessState.h"

namespace engine {
namespace {

// Sorted by the frame that latches an event (0 is "the next latch"), equal frames in posting order.
// Guarded because a platform layer may post from its own thread. A vector rather than a map, so a warm
// queue takes and hands out events without allocating; a queue holds a few frames of events at most.
struct Queued {
  int64_t frame;
  InputEvent event;
};
std::mutex gQueueMutex;
std::vector<Queued> gQueue;
// The latch's lists, kept for their storage.
std::vector<InputEvent> gDue;
Input::LatchObserver gObserver = nullptr;
void* gObserverContext = nullptr;
std::vector<bool> gFocusChanges;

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
InputFilter* gFilter = nullptr;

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
  const int64_t at = frame < 0 ? 0 : frame;
  std::lock_guard lock(gQueueMutex);
  // After every event of the same frame: posting order. Usually the end.
  auto it = gQueue.end();
  if (!gQueue.empty() && gQueue.back().frame > at)
    it = std::upper_bound(gQueue.begin(), gQueue.end(), at, [](int64_t f, const Queued& q) { return f < q.frame; });
  gQueue.insert(it, Queued{at, event});
}

void Input::SetFilter(InputFilter* filter) { gFilter = filter; }
InputFilter* Input::filter() { return gFilter; }

size_t Input::pendingCount() {
  std::lock_guard lock(gQueueMutex);
  return gQueue.size();
}

void Input::SetLatchObserver(LatchObserver observer, void* context) {
  gObserver = observer;
  gObserverContext = context;
}

const StateRegistrar Input::_observerReset(StateScope::Host, "Input latch observer", [] {
  gObserver = nullptr;
  gObserverContext = nullptr;
});

void Input::Latch(int64_t frame) {
  for (Flags& f : gState.buttons) f.down = f.up = false;
  for (Flags& f : gState.keys) f.down = f.up = false;
  gState.inputString.clear();

  // Borrowed for this latch; a latch run from inside a focus hook would find them taken and use its own.
  std::vector<InputEvent> due;
  due.swap(gDue);
  due.clear();
  std::vector<bool> focusChanges;
  focusChanges.swap(gFocusChanges);
  focusChanges.clear();
  {
    std::lock_guard lock(gQueueMutex);
    auto end =
        std::upper_bound(gQueue.begin(), gQueue.end(), frame, [](int64_t f, const Queued& q) { return f < q.frame; });
    for (auto it = gQueue.begin(); it != end; ++it) due.push_back(std::move(it->event));
    gQueue.erase(gQueue.begin(), end);
  }
  for (const InputEvent& e : due) {
    if (gObserver) gObserver(frame, e, gObserverContext);
    if (gFilter && gFilter->Take(e)) continue;
    if (e.type == InputEvent::Type::Focus) {
      if (!e.focused) ReleaseAll();
      focusChanges.push_back(e.focused);
    } else {
      Apply(e);
    }
  }
  // A desktop has no background of its own: a window that loses focus (minimised included) has gone
  // to the background, as a phone's application does when another takes the screen.
  for (bool focused : focusChanges) {
    Application::NotifyFocus(focused);
    Application::NotifyPause(!focused);
  }
  due.clear();
  focusChanges.clear();
  if (due.capacity() > gDue.capacity()) gDue.swap(due);
  if (focusChanges.capacity() > gFocusChanges.capacity()) gFocusChanges.swap(focusChanges);
}

void Input::Apply(const InputEvent& e) {
  using T = InputEvent::Type;
  const bool pointer =
      e.type == T::PointerMove || e.type == T::PointerDown || e.type == T::PointerUp || e.type == T::PointerSet;
  if (pointer && !e.keepPosition) gState.position = e.position;
  switch (e.type) {
    case T::PointerMove: break;
    case T::PointerDown: PointerTo(e.button, true); break;
    case T::PointerUp: PointerTo(e.button, false); break;
    case T::PointerSet: PointerTo(0, e.down); break;
    case T::KeyDown: KeyTo(e.key, true); break;
    case T::KeyUp: KeyTo(e.key, false); break;
    case T::Text: gState.inputString += e.text; break;
    case T::Focus: break;
  }
}

void Input::Reset() {
  {
    std::lock_guard lock(gQueueMutex);
    gQueue.clear();
  }
  gState = State();
  gFilter = nullptr;
}

const StateRegistrar Input::_reset(StateScope::Run, "Input", &Input::Reset);

}  // namespace engine
