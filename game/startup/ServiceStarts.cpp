#include "game/startup/ServiceStarts.h"

#include "engine/core/Log.h"
#include "game/ads/AdsController.h"
#include "game/services/GameServices.h"

namespace service_starts {

void StartGameServices() { GameServices::Instance().Initialize(); }

void StartAdNetworks() {
  if (AdsController* ads = AdsController::Instances.Get()) {
    ads->InitAllAdsNetwork();
    return;
  }
  engine::Log::Warning("No ads controller in the scene: the ad networks do not start");
}

}  // namespace service_starts
