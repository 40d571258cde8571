/*
 * Registers the fields that describe a sound row, leaving out `source`, which
 * AudioManager::Awake() fills at run time.
 */
#include "game/audio/Sound2.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterRecord<Sound2>("Sound2")
      .Field("name", &Sound2::name)
      .Field("clip", &Sound2::clip)
      .Field("volume", &Sound2::volume)
      .Field("pitch", &Sound2::pitch);
});
}  // namespace
