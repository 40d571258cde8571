#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

// One row of the sound table: a named effect and the voice made for it.
struct Sound2 {
  std::string name;
  std::shared_ptr<engine::AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  // Created by AudioManager when it is created; not authored.
  engine::Ref<engine::AudioSource> source;
};
