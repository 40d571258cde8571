/*
 * Runs the simulation and drawing part of a frame, and registers the system that does so at its
 * fixed order.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

RenderSystem::RenderSystem() : _backend(std::make_unique<NullRenderBackend>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  // Null selects the null back end, so backend() and Render() can dereference the pointer without
  // a check.
  _backend = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void RenderSystem::Render() {
  const float dt = Time::deltaTime();
  // Nothing here calls game code, so the lists cannot change while they are walked.
  for (Animator* a : Animator::active()) a->Advance(dt);
  // Emission reads the object's transform, so this follows the animators; drawing comes last and
  // sees everything advanced.
  for (ParticleSystem* p : ParticleSystem::active()) p->Simulate(dt);
  const double now = Time::time();
  for (TrailRenderer* t : TrailRenderer::active()) t->Sample(now);
  _backend->DrawFrame();
}

namespace {
SystemRegistrar reg(RenderSystem::kOrder, [] { return std::unique_ptr<FrameSystem>(new RenderSystem); });
}  // namespace

}  // namespace engine
