#include "game/startup/ServiceStarts.h"

#include "engine/core/Log.h"
#include "game/ads/AdsController.h"
#include "game/services/GameServices.h"

namespace service_starts {

void StartGameServices() { GameServices::Instance().Initialize(); }

void StartAdNetworks() {
  // The controller belongs to the same scene as the chain, so it exists by now.
  if (AdsController* ads = AdsController::Instances.Get()) {
    ads->InitAllAdsNetwork();
    return;
  }
  engine::Log::Error("SDK start-up: no AdsController in the scene; the ad networks are not started");
}

}  // namespace service_starts
