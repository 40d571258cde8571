#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "game/combat/BalloonBodyPart.h"

class Balloon;

// A bot that plays through the same input path as a person: it picks a balloon, works out where on
// the screen to touch so that the shot (which leaves the muzzle parallel to the camera ray through
// the touch) passes through it, and taps there. Used by `drumlin --autoplay` and the benchmarks.
class AutoPlayer : public engine::Behaviour {
 public:
  struct Stats {
    int levelsWon = 0;
    int levelsLost = 0;
    int64_t shots = 0;  // touch-downs that reached the gun
    int64_t pops = 0;   // balloons popped, by anyone
  };
  // Called once per finished level: its number, won or lost, and the game time it took.
  std::function<void(int level, bool won, double seconds)> onLevelFinished;

  // Frames between two touch-downs, per gun family (the shotgun needs time to recharge).
  int tapIntervalAuto = 6;
  int tapIntervalShotgun = 24;
  int tapIntervalSingle = 9;

  const Stats& stats() const { return _stats; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The screen point to touch so that a shot from `muzzle` flies through `target`; false when the
  // target is behind the muzzle or off the screen.
  static bool AimPoint(const engine::Vector3& muzzle, const engine::Vector3& target, engine::Vector2& screen);

 private:
  Balloon* PickTarget() const;
  void TrackLevel();
  void OnBalloonExplode(int instanceID, BalloonBodyPart part);
  int TapInterval() const;

  Stats _stats;
  bool _subscribed = false;
  bool _down = false;
  int _framesSinceTap = 1 << 20;
  int _level = -1;
  double _levelStart = 0;
  int _sessionWins = -1;
  bool _resetting = false;
};
