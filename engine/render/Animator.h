#pragma once
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

// One named animation state: how long it runs and what follows it.
struct AnimatorState {
  std::string name;
  float length = 1.0f;  // seconds at speed 1
  bool loop = true;
  std::string next;  // a non-looping state moves on to this one when it ends ("" stays on its last pose)
};

// Plays named animation states ("Idle", "Walking", "GunFire") in game time, scaled by `speed`. The state
// machine is authored data; the poses are the window back end's business. Switching the animator off
// freezes it. Unless `keepStateOnDisable`, becoming active again starts over from `defaultState`, as a
// pooled object would.
class Animator : public Behaviour {
 public:
  // Play's "leave the time alone when already in that state".
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  std::vector<AnimatorState> states;
  std::string defaultState;
  float speed = 1.0f;
  bool keepStateOnDisable = false;

  // Enters `stateName` at `normalizedTime` (0 its start, 1 its end). With the default, entering the state
  // it is already in changes nothing, and any other state starts from 0. A name the animator does not
  // have is logged and ignored; an animator with no authored states takes any name as a looping state
  // of 1 s.
  void Play(const std::string& stateName, float normalizedTime = kKeepTime);

  const std::string& currentStateName() const { return _state; }
  bool IsInState(const std::string& stateName) const { return _state == stateName; }
  // Seconds into the current state, and as a fraction of its length (past 1 after loops; a finished
  // non-looping state stays at 1).
  float stateTime() const { return _time; }
  float normalizedTime() const;
  const AnimatorState* FindState(const std::string& stateName) const;

  // Advances by `deltaTime` seconds of game time (the render step calls it).
  void Advance(float deltaTime);

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<Animator*>& active();

 private:
  float length() const;
  bool loops() const;

  std::string _state;
  float _time = 0;
  bool _hasState = false;       // a state was entered
  bool _resetOnEnable = false;  // switched off since: start over from the default when back
};

}  // namespace engine
