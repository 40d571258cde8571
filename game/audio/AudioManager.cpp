#include "game/audio/AudioManager.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/playerdata/UserData.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<AudioManager>("AudioManager")
      .Field("sounds", &AudioManager::sounds)
      .Field("BRUST_TIME_DEFAULT", &AudioManager::BRUST_TIME_DEFAULT);
});
}  // namespace

void AudioManager::Awake() {
  for (Sound2& row : sounds) {
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    // A voice only sounds when asked to, not whenever the object is switched on.
    source->playOnAwake = false;
    source->clip = row.clip;
    source->volume = row.volume;
    source->pitch = row.pitch;
    row.source = source;
  }
}

void AudioManager::Start() { audioBrustIsPlaying = false; }

void AudioManager::Update() {
  if (!audioBrustIsPlaying) return;
  brust_time -= engine::Time::deltaTime();
  if (brust_time < 0.0f) audioBrustIsPlaying = false;
}

void AudioManager::Play(std::string_view name) {
  if (!UserData::SoundSetting()) return;
  Sound2* row = nullptr;
  for (Sound2& s : sounds) {
    if (s.name == name) {
      row = &s;
      break;
    }
  }
  // No voice means this manager was never created (its object never went active): nothing to play.
  if (!row || !row->source) return;
  if (name != BALLOON_BURST) {
    row->source->Play();
    return;
  }
  if (audioBrustIsPlaying) return;
  row->source->Play();
  audioBrustIsPlaying = true;
  brust_time = BRUST_TIME_DEFAULT;
}
