/*
 * Latches input once a frame under the current frame number; a static registrar supplies the
 * system's factory.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

void InputSystem::BeginFrame() { Input::Latch(Time::frameCount()); }

namespace {
SystemRegistrar reg(InputSystem::kOrder, [] { return std::unique_ptr<FrameSystem>(new InputSystem); });
}  // namespace

}  // namespace engine
