#pragma once
// What the executable sets up around its runs for the stand-in services: their files in the data
// folder (the analytics store, the remote-config values, the attribution install id, the messaging
// token).
#include <filesystem>

namespace platform {

void OpenServices(const std::filesystem::path& dataDir);
// Saves what waits and closes the files.
void CloseServices();

}  // namespace platform
