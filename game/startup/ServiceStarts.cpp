#include "game/startup/ServiceStarts.h"

#include "engine/core/Log.h"
#include "game/ads/AdsController.h"

namespace service_starts {

void StartGameServices() {}

void StartAdNetworks() {}

}  // namespace service_starts
