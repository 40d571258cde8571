#include "game/debug/DontLogIfProd.h"

#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace {

// Whether this component switched the logger off: a clean process (a test's) has it back on.
bool switchedOff = false;

engine::Registrar reg([] { engine::RegisterComponent<DontLogIfProd>("DontLogIfProd"); });

engine::StateRegistrar reset(engine::StateScope::Host, "DontLogIfProd", [] {
  if (switchedOff) engine::Log::SetEnabled(true);
  switchedOff = false;
});

}  // namespace

void DontLogIfProd::Awake() {
  if (engine::Application::isDevelopmentBuild()) return;
  engine::Log::SetEnabled(false);
  switchedOff = true;
}
