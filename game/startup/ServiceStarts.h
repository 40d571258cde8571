#pragma once
// The two starts of the chain that belong to other subsystems, in one place: the maker's game
// services (SDKInitializer's chain at 0.3 s, and ServicesInit) and the ad networks (the chain at
// 0.5 s).
namespace service_starts {

// Starts the game services; does nothing while they are started or starting.
void StartGameServices();
// Starts the ad networks of the scene's ads controller.
void StartAdNetworks();

}  // namespace service_starts
