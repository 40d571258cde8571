/*
 * Steps a state machine through timed states: Play enters a state, and Advance adds scaled time to
 * it and follows `next` once a non-looping state is over. States are looked up by name in the
 * authored list, and a name not found there runs as a looping second. OnEnable and OnDisable keep
 * a shared list of the enabled animators and use _resetOnEnable to put off the restart until the
 * animator is back.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
std::vector<Animator*>& ActiveList() {
  static std::vector<Animator*> list;
  return list;
}
// Guards a chain of zero-length states that lead back to each other.
constexpr int kMaxTransitionsPerStep = 16;
}  // namespace

const std::vector<Animator*>& Animator::active() { return ActiveList(); }

const AnimatorState* Animator::FindState(const std::string& stateName) const {
  for (const AnimatorState& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

// A state not in the list counts as 1 s long, and a negative authored length as 0.
float Animator::length() const {
  const AnimatorState* s = FindState(_state);
  return s ? std::max(s->length, 0.0f) : 1.0f;
}

bool Animator::loops() const {
  const AnimatorState* s = FindState(_state);
  return s ? s->loop : true;
}

float Animator::normalizedTime() const {
  const float stateLength = length();
  return stateLength > 0 ? _time / stateLength : 1.0f;
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
  if (!states.empty() && !FindState(stateName)) {
    Log::WarningF("Animator on {}: no state \"{}\"", gameObject()->name(), stateName);
    return;
  }
  // A pending restart makes this false, so playing the same state while switched off begins it
  // again from 0.
  const bool same = _hasState && !_resetOnEnable && _state == stateName;
  _state = stateName;
  _hasState = true;
  _resetOnEnable = false;
  if (normalizedTime == kKeepTime) {
    if (!same) _time = 0;
  } else {
    _time = std::max(normalizedTime, 0.0f) * length();
  }
}

void Animator::Advance(float deltaTime) {
  if (!_hasState) return;
  _time += deltaTime * speed;
  for (int i = 0; i < kMaxTransitionsPerStep && !loops() && _time >= length(); ++i) {
    const AnimatorState* s = FindState(_state);
    if (!s || s->next.empty() || !FindState(s->next)) {
      _time = length();
      return;
    }
    // The overshoot carries into the next state, so no time is lost between steps: 0.7 s into a
    // 0.5 s state enters the next at 0.2 s. If that one lasts 0.1 s without looping, the loop
    // moves on again.
    const float over = _time - length();
    _state = s->next;
    _time = over;
  }
}

void Animator::OnEnable() {
  ActiveList().push_back(this);
  // A Play made before the animator came to life (by a component enabled earlier in the same load) wins.
  if (_hasState && !_resetOnEnable) return;
  _resetOnEnable = false;
  if (!defaultState.empty()) {
    // The explicit 0 restarts the clock even when the default is the state already held, where
    // kKeepTime would leave it running.
    Play(defaultState, 0);
  } else {
    _hasState = false;
    _state.clear();
    _time = 0;
  }
}

void Animator::OnDisable() {
  std::erase(ActiveList(), this);
  // The pose stays frozen while off; the start over happens when it comes back.
  if (!keepStateOnDisable) _resetOnEnable = true;
}

namespace {
Registrar reg([] {
  RegisterRecord<AnimatorState>("AnimatorState")
      .Field("name", &AnimatorState::name)
      .Field("length", &AnimatorState::length)
      .Field("loop", &AnimatorState::loop)
      .Field("next", &AnimatorState::next);
  RegisterComponent<Animator>("Animator")
      .Field("states", &Animator::states)
      .Field("defaultState", &Animator::defaultState)
      .Field("speed", &Animator::speed)
      .Field("keepStateOnDisable", &Animator::keepStateOnDisable);
});
}  // namespace

}  // namespace engine
