#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Where sources send their sound. Each audio source is one voice, named by the source's instance id
// (unique in a run, never reused): playing a voice that still sounds restarts it, so a source never
// overlaps itself. Main thread only.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Starts `clip` from its beginning on the voice, replacing whatever the voice was playing.
  // `volume` is 0..1, `pitch` > 0 (1 = unchanged; it scales speed and so duration).
  virtual void Play(int voice, const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  // Changes a voice while it plays; no effect on a silent voice.
  virtual void SetVolume(int voice, float volume) = 0;
  virtual void SetPitch(int voice, float pitch) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  // The source is gone: stop the voice and free what it holds.
  virtual void Release(int voice) = 0;

  // The device every source plays through. A recording null device until another is installed.
  static AudioDevice& Current();
  // Installs `device` (nullptr: back to the built-in null device). The caller keeps it alive while
  // installed. Voices started on the previous device are forgotten, not stopped through it.
  static void SetCurrent(AudioDevice* device);
  // Changes whenever the current device does, so sources can tell their voice belongs to an old one.
  static uint64_t generation();
};

// The headless device: nothing is heard, every request is recorded for tests and tools, and voices
// play for the clip's length divided by the pitch in unscaled (real) time, as a real device would;
// a pause that sets the time scale to 0 does not hold sounds.
class NullAudioDevice : public AudioDevice {
 public:
  struct PlayRecord {
    int voice = 0;
    std::string clip;  // the clip's resource path
    float volume = 0;
    float pitch = 0;
    bool loop = false;
    bool restarted = false;  // the voice was still sounding and started over
    int64_t frame = 0;
  };
  struct StopRecord {
    int voice = 0;
    bool wasPlaying = false;
    int64_t frame = 0;
  };

  // Records are kept without limit unless `keepRecords` is given; then only about the latest that
  // many are kept, so the built-in device of a long headless run stays small.
  explicit NullAudioDevice(size_t keepRecords = 0);

  void Play(int voice, const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  void SetPitch(int voice, float pitch) override;
  bool IsPlaying(int voice) const override;
  void Release(int voice) override;

  const std::vector<PlayRecord>& plays() const { return _plays; }
  const std::vector<StopRecord>& stops() const { return _stops; }
  // Plays recorded for a clip path.
  int PlayCount(const std::string& clip) const;
  // Voices sounding now.
  int playingCount() const;
  float VolumeOf(int voice) const;
  float PitchOf(int voice) const;
  // Forgets records and voices.
  void Clear();

 private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    float volume = 0;
    float pitch = 1;
    bool loop = false;
    bool stopped = true;
    // Clip position `position` seconds at unscaled time `since`; it then moves at `pitch`.
    double position = 0;
    double since = 0;
  };
  bool Sounding(const Voice& v) const;
  template <class R>
  void Trim(std::vector<R>& records) const;

  size_t _keep;

  std::unordered_map<int, Voice> _voices;
  std::vector<PlayRecord> _plays;
  std::vector<StopRecord> _stops;
  // Clip-path strings of trimmed play records, reused by the next plays so that a warm device records
  // without allocating.
  std::vector<std::string> _spareClips;
};

}  // namespace engine
