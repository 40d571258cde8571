#include "game/startup/ServiceStarts.h"

#include "engine/core/Log.h"
#include "game/ads/AdsController.h"
#include "game/services/GameServices.h"

namespace service_starts {

void StartGameServices() { GameServices::Instance().Initialize(); }

void StartAdNetworks() {}

}  // namespace service_starts
