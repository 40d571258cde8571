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
  if (onCurrentDevice()) AudioDevice::Current().Release(GetInstanceID());
}

bool AudioSource::onCurrentDevice() const {
  return _deviceGeneration != 0 && _deviceGeneration == AudioDevice::generation();
}

float AudioSource::effectiveVolume() const { return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::WarningF("Can not play a disabled audio source ({})", name());
    return;
  }
  AudioDevice::Current().Play(GetInstanceID(), clip, effectiveVolume(), std::max(pitch, kMinPitch), loop);
  _deviceGeneration = AudioDevice::generation();
}

void AudioSource::Stop() {
  if (onCurrentDevice()) AudioDevice::Current().Stop(GetInstanceID());
}

bool AudioSource::isPlaying() const { return onCurrentDevice() && AudioDevice::Current().IsPlaying(GetInstanceID()); }

void AudioSource::SetVolume(float value) {
  volume = value;
  if (onCurrentDevice()) AudioDevice::Current().SetVolume(GetInstanceID(), effectiveVolume());
}

void AudioSource::SetPitch(float value) {
  pitch = value;
  if (onCurrentDevice()) AudioDevice::Current().SetPitch(GetInstanceID(), std::max(pitch, kMinPitch));
}

void AudioSource::SetMute(bool value) {
  mute = value;
  if (onCurrentDevice()) AudioDevice::Current().SetVolume(GetInstanceID(), effectiveVolume());
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
