/*
 * Registers AdmobAdManager under its name so content can create it.
 */
#include "game/ads/AdmobAdManager.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<AdmobAdManager>("AdmobAdManager"); });
}  // namespace
