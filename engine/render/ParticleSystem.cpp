#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

std::vector<ParticleSystem*>& ActiveList() {
  static std::vector<ParticleSystem*> list;
  return list;
}

// A looping cycle shorter than this would emit its burst every frame forever.
constexpr float kMinimumLoopDuration = 0.01f;
// Storage reserved up front is capped here; a larger system grows as it fills.
constexpr int kMaxReserved = 512;

// Every particle system on `go` and below it, active objects only, in hierarchy order: what
// GetComponentsInChildren lists, without making the list.
template <class F>
void ForEachSystemUnder(const GameObject* go, F& f) {
  if (!go->activeInHierarchy()) return;
  for (const auto& c : go->components())
    if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) f(p);
  for (Transform* child : go->transform()->children()) ForEachSystemUnder(child->gameObject(), f);
}

}  // namespace

// Each system draws from its own generator, seeded by its instance id: effects never disturb the game's
// shared random sequence, and a seeded headless run stays reproducible.
ParticleSystem::ParticleSystem() : _rng(0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(GetInstanceID())) {}

const std::vector<ParticleSystem*>& ParticleSystem::active() { return ActiveList(); }

void ParticleSystem::Awake() {
  // Room for the most particles the authored settings keep alive at once, so playing never
  // allocates: each cycle's burst lives up to startLifetime, plus the stream over one lifetime.
  const float life = std::max(startLifetime, 0.0f);
  const float cycle = std::max(duration, kMinimumLoopDuration);
  const float cycles = loop ? std::ceil(life / cycle) + 1.0f : 1.0f;
  const float stream =
      std::ceil(std::max(rateOverTime, 0.0f) * (loop ? life : std::min(life, std::max(duration, 0.0f))));
  const float peak = static_cast<float>(std::max(burstCount, 0)) * cycles + stream + 1.0f;
  const float cap = static_cast<float>(std::clamp(maxParticles, 0, kMaxReserved));
  if (std::isfinite(peak)) _particles.reserve(static_cast<size_t>(std::min(peak, cap)));
}

void ParticleSystem::OnEnable() {
  ActiveList().push_back(this);
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  std::erase(ActiveList(), this);
  _playing = _emitting = _burstDue = false;
  _particles.clear();
}

void ParticleSystem::PlaySelf() {
  _playing = _emitting = _burstDue = true;
  _time = 0;
  _emitCarry = 0;
}

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) return PlaySelf();
  auto play = [](ParticleSystem* p) { p->PlaySelf(); };
  ForEachSystemUnder(gameObject(), play);
  if (!gameObject()->activeInHierarchy()) PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  auto stop = [clear](ParticleSystem* p) {
    p->_emitting = p->_burstDue = false;
    p->_playing = false;
    if (clear) p->_particles.clear();
  };
  if (!withChildren) return stop(this);
  ForEachSystemUnder(gameObject(), stop);
  if (!gameObject()->activeInHierarchy()) stop(this);
}

void ParticleSystem::Clear(bool withChildren) {
  auto clear = [](ParticleSystem* p) {
    p->_particles.clear();
    if (!p->_emitting) p->_playing = false;
  };
  if (!withChildren) return clear(this);
  ForEachSystemUnder(gameObject(), clear);
  if (!gameObject()->activeInHierarchy()) clear(this);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(_particles.size()) >= maxParticles) return;
  // A direction within the cone: cos of the angle from the axis uniform, so the spread is even.
  const float maxAngle = std::clamp(shapeAngle, 0.0f, 180.0f) * kDeg2Rad;
  const float cosTheta = _rng.Range(std::cos(maxAngle), 1.0f);
  const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
  const float phi = _rng.Range(0.0f, 2 * kPi);
  Vector3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
  Particle p;
  p.position = transform()->position();
  p.velocity = transform()->rotation() * local * startSpeed;
  p.color = startColor;
  p.size = startSize;
  p.lifetime = startLifetime;
  _particles.push_back(p);
}

void ParticleSystem::Simulate(float deltaTime) {
  const float dt = deltaTime * std::max(simulationSpeed, 0.0f);
  if (dt <= 0) return;

  if (!_particles.empty()) {
    const Vector3 gravity{0, -9.81f * gravityModifier, 0};
    for (Particle& p : _particles) {
      p.age += dt;
      p.velocity += gravity * dt;
      p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
  }

  if (_emitting) {
    if (_burstDue) {
      Emit(burstCount);
      _burstDue = false;
    }
    float step = dt;
    if (!loop) step = std::min(step, std::max(duration - _time, 0.0f));
    _emitCarry += step * std::max(rateOverTime, 0.0f);
    const int whole = static_cast<int>(_emitCarry);
    _emitCarry -= static_cast<float>(whole);
    Emit(whole);
    _time += dt;
    if (loop) {
      const float cycle = std::max(duration, kMinimumLoopDuration);
      if (_time >= cycle) {
        _time = std::fmod(_time, cycle);
        _burstDue = true;  // the next cycle's burst, at the next step
      }
    } else if (_time >= duration) {
      _time = duration;
      _emitting = false;
    }
  }

  if (_playing && !_emitting && _particles.empty()) _playing = false;
}

namespace {
Registrar reg([] {
  RegisterComponent<ParticleSystem>("ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("simulationSpeed", &ParticleSystem::simulationSpeed);
});
}  // namespace

}  // namespace engine
