#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
NullAudioDevice gBuiltIn(256);
AudioDevice* gCurrent = nullptr;
// Never reset: voices handed out by any earlier device stay forgotten.
uint64_t gGeneration = 1;

// What a run played on the built-in device; the device in use is the executable's to choose.
StateRegistrar resetBuiltIn(StateScope::Run, "Built-in audio device", [] { gBuiltIn.Clear(); });
StateRegistrar resetCurrent(StateScope::Host, "AudioDevice current", [] { AudioDevice::SetCurrent(nullptr); });
}  // namespace

AudioDevice& AudioDevice::Current() { return gCurrent ? *gCurrent : gBuiltIn; }

void AudioDevice::SetCurrent(AudioDevice* device) {
  if (device == &gBuiltIn) device = nullptr;
  if (device == gCurrent) return;
  gCurrent = device;
  ++gGeneration;
}

uint64_t AudioDevice::generation() { return gGeneration; }

NullAudioDevice::NullAudioDevice(size_t keepRecords) : _keep(keepRecords) {
  if (_keep == 0) return;
  // A bounded device holds at most twice `keep` records: their storage is made here, once, so that
  // recording a sound never allocates (clip paths are short resource paths).
  constexpr size_t kClipPathRoom = 48;
  _plays.reserve(2 * _keep);
  _stops.reserve(2 * _keep);
  _spareClips.resize(2 * _keep);
  for (std::string& s : _spareClips) s.reserve(kClipPathRoom);
}

template <class R>
void NullAudioDevice::Trim(std::vector<R>& records) const {
  // Dropping half at a time keeps trimming amortised O(1) per record.
  if (_keep > 0 && records.size() >= 2 * _keep)
    records.erase(records.begin(), records.end() - static_cast<ptrdiff_t>(_keep));
}

bool NullAudioDevice::Sounding(const Voice& v) const {
  if (v.stopped || !v.clip) return false;
  if (v.loop) return true;
  const double position = v.position + (Time::unscaledTime() - v.since) * v.pitch;
  return position < v.clip->length();
}

void NullAudioDevice::Play(int voice, const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) {
  Voice& v = _voices[voice];
  const bool restarted = Sounding(v);
  v.clip = clip;
  v.volume = volume;
  v.pitch = std::max(pitch, 1e-3f);
  v.loop = loop;
  v.stopped = !clip;
  v.position = 0;
  v.since = Time::unscaledTime();
  PlayRecord& r = _plays.emplace_back();
  if (!_spareClips.empty()) {
    r.clip.swap(_spareClips.back());
    _spareClips.pop_back();
  }
  r.voice = voice;
  if (clip)
    r.clip.assign(clip->path());
  else
    r.clip.clear();
  r.volume = volume;
  r.pitch = pitch;
  r.loop = loop;
  r.restarted = restarted;
  r.frame = Time::frameCount();
  // The records Trim is about to drop give their strings to the next plays.
  if (_keep > 0 && _plays.size() >= 2 * _keep)
    for (size_t i = 0; i + _keep < _plays.size(); ++i) _spareClips.push_back(std::move(_plays[i].clip));
  Trim(_plays);
}

void NullAudioDevice::Stop(int voice) {
  auto it = _voices.find(voice);
  const bool wasPlaying = it != _voices.end() && Sounding(it->second);
  if (it != _voices.end()) it->second.stopped = true;
  _stops.push_back({voice, wasPlaying, Time::frameCount()});
  Trim(_stops);
}

void NullAudioDevice::SetVolume(int voice, float volume) {
  auto it = _voices.find(voice);
  if (it != _voices.end() && Sounding(it->second)) it->second.volume = volume;
}

void NullAudioDevice::SetPitch(int voice, float pitch) {
  auto it = _voices.find(voice);
  if (it == _voices.end() || !Sounding(it->second)) return;
  Voice& v = it->second;
  const double now = Time::unscaledTime();
  v.position += (now - v.since) * v.pitch;
  v.since = now;
  v.pitch = std::max(pitch, 1e-3f);
}

bool NullAudioDevice::IsPlaying(int voice) const {
  auto it = _voices.find(voice);
  return it != _voices.end() && Sounding(it->second);
}

void NullAudioDevice::Release(int voice) { _voices.erase(voice); }

int NullAudioDevice::PlayCount(const std::string& clip) const {
  return static_cast<int>(
      std::count_if(_plays.begin(), _plays.end(), [&](const PlayRecord& r) { return r.clip == clip; }));
}

int NullAudioDevice::playingCount() const {
  return static_cast<int>(
      std::count_if(_voices.begin(), _voices.end(), [&](const auto& entry) { return Sounding(entry.second); }));
}

float NullAudioDevice::VolumeOf(int voice) const {
  auto it = _voices.find(voice);
  return it == _voices.end() ? 0.0f : it->second.volume;
}

float NullAudioDevice::PitchOf(int voice) const {
  auto it = _voices.find(voice);
  return it == _voices.end() ? 0.0f : it->second.pitch;
}

void NullAudioDevice::Clear() {
  _voices.clear();
  for (PlayRecord& r : _plays) _spareClips.push_back(std::move(r.clip));
  _plays.clear();
  _stops.clear();
}

}  // namespace engine
