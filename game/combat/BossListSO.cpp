/*
 * Registers the boss template list as an asset with field `bossList`.
 */
#include "game/combat/BossListSO.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] { engine::RegisterAsset<BossListSO>("BossListSO").Field("bossList", &BossListSO::bossList); });
}  // namespace
