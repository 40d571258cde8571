#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"

namespace engine {

struct Particle {
  Vector3 position;  // world space
  Vector3 velocity;
  Color color;
  float size = 1;
  float age = 0;
  float lifetime = 1;
};

// A burst or stream of particles from its object's position, moving in world space. It plays for
// `duration` seconds of game time (then starts over when looping), emitting `burstCount` particles at the
// start of each cycle plus `rateOverTime` per second, each in a random direction within `shapeAngle`
// degrees of the object's forward axis. The simulation advances after the frame's late hooks, before
// drawing, and pauses with the time scale.
//
// Defaults follow the usual engine defaults (looping, play on awake, 5 s); effects author their own.
class ParticleSystem : public Behaviour {
 public:
  float duration = 5.0f;
  bool loop = true;
  bool playOnAwake = true;  // plays from the start whenever the object becomes active
  float startLifetime = 5.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Color startColor = Color::White();  // colour of particles emitted from now on
  float gravityModifier = 0.0f;       // multiple of 9.81 m/s^2 downwards
  float rateOverTime = 10.0f;
  int burstCount = 0;
  int maxParticles = 1000;
  float shapeAngle = 25.0f;  // 0 a straight line, 90 a hemisphere, 180 every direction
  float simulationSpeed = 1.0f;

  ParticleSystem();

  // Starts over from time 0 (the start burst fires again), keeping particles already alive. With
  // children, also every particle system under this object, in hierarchy order.
  void Play(bool withChildren = true);
  // Stops emitting; live particles fade out on their own unless `clear` removes them.
  void Stop(bool withChildren = true, bool clear = false);
  // Removes every live particle.
  void Clear(bool withChildren = true);
  // Emits `count` particles now, whether playing or not.
  void Emit(int count);

  // From Play until Stop, or until a non-looping run has ended and its last particle is gone.
  bool isPlaying() const { return _playing; }
  bool isEmitting() const { return _emitting; }
  bool isStopped() const { return !_playing; }
  // Emitting, or particles still alive.
  bool isAlive() const { return _emitting || !_particles.empty(); }
  // Seconds into the current cycle.
  float time() const { return _time; }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  const std::vector<Particle>& particles() const { return _particles; }

  // Advances the simulation by `deltaTime` seconds of game time (the render step calls it).
  void Simulate(float deltaTime);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Every particle system on an active object, in the order they became active.
  static const std::vector<ParticleSystem*>& active();

 private:
  void PlaySelf();
  void EmitOne();

  bool _playing = false;
  bool _emitting = false;
  bool _burstDue = false;
  float _time = 0;
  float _emitCarry = 0;  // fraction of a particle owed by the rate
  std::vector<Particle> _particles;
  Rng _rng;
};

}  // namespace engine
