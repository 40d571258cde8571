/*
 * Opens and closes the services in mirrored order: the analytics store comes first and goes last,
 * so it is there while the others open and close.
 */
#include "platform/Services.h"

#include "platform/analytics/AnalyticsStore.h"
#include "platform/attribution/AppsFlyer.h"
#include "platform/firebase/Firebase.h"
#include "platform/firebase/RemoteConfig.h"

namespace platform {

void OpenServices(const std::filesystem::path& dataDir) {
  AnalyticsStore::Open(dataDir);
  firebase::RemoteConfig::Open(dataDir);
  firebase::Messaging::Open(dataDir);
  attribution::AppsFlyer::Open(dataDir);
}

void CloseServices() {
  attribution::AppsFlyer::Close();
  firebase::Messaging::Close();
  firebase::RemoteConfig::Close();
  AnalyticsStore::Close();
}

}  // namespace platform
