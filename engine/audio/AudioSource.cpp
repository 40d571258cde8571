/*
 * Turns a source's fields into calls on the current audio device, naming the voice by the source's
 * instance id. Play remembers the device generation, and later requests for the voice go out while
 * that generation still matches, so a source whose device was replaced stays quiet until it plays
 * again. Enabled sources share one list, through which a change of the listener's mute resends
 * their volumes.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine {

namespace {
Registrar reg([] {
  RegisterComponent<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute);
});

bool listenerMuted = false;
// The enabled sources, so that a change of the listener's mute reaches the voices sounding now.
std::vector<AudioSource*>& EnabledSources() {
  static std::vector<AudioSource*> sources;
  return sources;
}
StateRegistrar resetListener(StateScope::Run, "AudioListener", [] { listenerMuted = false; });
}  // namespace

bool AudioListener::isMuted() { return listenerMuted; }

void AudioListener::SetMuted(bool muted) {
  if (muted == listenerMuted) return;
  listenerMuted = muted;
  for (AudioSource* source : EnabledSources()) source->ApplyVolume();
}

AudioSource::~AudioSource() {
  // A source freed without its disable hook (a world torn down whole) must not stay listed.
  auto& sources = EnabledSources();
  sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
  if (onCurrentDevice()) AudioDevice::Current().Release(GetInstanceID());
}

bool AudioSource::onCurrentDevice() const {
  // Zero marks a source that has not played yet, so it is ruled out before the generations are
  // compared.
  return _deviceGeneration != 0 && _deviceGeneration == AudioDevice::generation();
}

// The field keeps its authored value: a volume of 1.5 is sent as 1, and a muted source sends 0 but
// gets its old volume back when the mute lifts.
float AudioSource::effectiveVolume() const { return mute || listenerMuted ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::ApplyVolume() {
  if (onCurrentDevice()) AudioDevice::Current().SetVolume(GetInstanceID(), effectiveVolume());
}

void AudioSource::Play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::WarningF("Can not play a disabled audio source ({})", name());
    return;
  }
  // A pitch of 0 or below goes out as 0.01, since the device requires a pitch above 0.
  AudioDevice::Current().Play(GetInstanceID(), clip, effectiveVolume(), std::max(pitch, kMinPitch), loop);
  _deviceGeneration = AudioDevice::generation();
}

void AudioSource::Stop() {
  if (onCurrentDevice()) AudioDevice::Current().Stop(GetInstanceID());
}

bool AudioSource::isPlaying() const { return onCurrentDevice() && AudioDevice::Current().IsPlaying(GetInstanceID()); }

void AudioSource::SetVolume(float value) {
  volume = value;
  ApplyVolume();
}

void AudioSource::SetPitch(float value) {
  pitch = value;
  if (onCurrentDevice()) AudioDevice::Current().SetPitch(GetInstanceID(), std::max(pitch, kMinPitch));
}

void AudioSource::SetMute(bool value) {
  mute = value;
  ApplyVolume();
}

void AudioSource::OnEnable() {
  EnabledSources().push_back(this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  auto& sources = EnabledSources();
  // The last entry fills the gap, as the order of the list carries no meaning.
  if (auto it = std::find(sources.begin(), sources.end(), this); it != sources.end()) {
    *it = sources.back();
    sources.pop_back();
  }
  Stop();
}

}  // namespace engine
