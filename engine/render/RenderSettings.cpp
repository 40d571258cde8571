/*
 * Restores the default sky and ambient light, and registers that reset under the Run scope.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/ProcessState.h"

namespace engine {

void RenderSettings::Reset() {
  _skybox.reset();
  _ambientLight = {0.21f, 0.23f, 0.26f, 1.0f};
}

namespace {
StateRegistrar reset(StateScope::Run, "RenderSettings", &RenderSettings::Reset);
}  // namespace

}  // namespace engine
