/*
 * Registers the component with the content registry and passes its start to the shared
 * StartGameServices.
 */
#include "game/startup/ServicesInit.h"

#include "engine/content/Registry.h"
#include "game/startup/ServiceStarts.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<ServicesInit>("ServicesInit"); });
}  // namespace

void ServicesInit::Start() { service_starts::StartGameServices(); }
