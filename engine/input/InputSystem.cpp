#include "engine/input/InputSystem.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

InputSystem::InputSystem() {
  Input::Reset();
  // A fresh run starts with the window focused; a focus loss left over from an earlier run would stick.
  Application::NotifyFocus(true);
}

InputSystem::~InputSystem() { Input::Reset(); }

void InputSystem::BeginFrame() { Input::Latch(Time::frameCount()); }

namespace {
SystemRegistrar reg(InputSystem::kOrder, [] { return std::unique_ptr<FrameSystem>(new InputSystem); });
}  // namespace

}  // namespace engine
