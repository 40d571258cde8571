#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"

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
}  // namespace

AudioSource::~AudioSource() {
  if (OnCurrentDevice()) AudioDevice::Current().Release(GetInstanceID());
}

bool AudioSource::OnCurrentDevice() const {
  return _deviceGeneration != 0 && _deviceGeneration == AudioDevice::Generation();
}

float AudioSource::EffectiveVolume() const { return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::WarningF("Can not play a disabled audio source ({})", name());
    return;
  }
  AudioDevice::Current().Play(GetInstanceID(), clip, EffectiveVolume(), std::max(pitch, kMinPitch), loop);
  _deviceGeneration = AudioDevice::Generation();
}

void AudioSource::Stop() {
  if (OnCurrentDevice()) AudioDevice::Current().Stop(GetInstanceID());
}

bool AudioSource::isPlaying() const { return OnCurrentDevice() && AudioDevice::Current().IsPlaying(GetInstanceID()); }

void AudioSource::SetVolume(float value) {
  volume = value;
  if (OnCurrentDevice()) AudioDevice::Current().SetVolume(GetInstanceID(), EffectiveVolume());
}

void AudioSource::SetPitch(float value) {
  pitch = value;
  if (OnCurrentDevice()) AudioDevice::Current().SetPitch(GetInstanceID(), std::max(pitch, kMinPitch));
}

void AudioSource::SetMute(bool value) {
  mute = value;
  if (OnCurrentDevice()) AudioDevice::Current().SetVolume(GetInstanceID(), EffectiveVolume());
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
