#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

// Plays sources through OpenAL Soft: one AL buffer per clip, uploaded on the clip's first play and
// kept while the clip lives; one AL source per voice, kept by the voice until it is released.
// Voices are flat (no distance, no panning): the game's sounds are interface-like.
//
// OpenAL mixes on its own thread in real time, so a voice sounds for the clip's length over its
// pitch whatever the game's time scale, as the null device models it. Main thread only.
class OpenALAudioDevice : public AudioDevice {
 public:
  // Opens the default output, or the output named `deviceName`. Answers nullptr when no output
  // opens, with the reason in `error`.
  static std::unique_ptr<OpenALAudioDevice> Open(const std::string& deviceName = {}, std::string* error = nullptr);
  ~OpenALAudioDevice() override;
  OpenALAudioDevice(const OpenALAudioDevice&) = delete;
  OpenALAudioDevice& operator=(const OpenALAudioDevice&) = delete;

  void Play(int voice, const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  void SetPitch(int voice, float pitch) override;
  bool IsPlaying(int voice) const override;
  void Release(int voice) override;

  // The output's name as OpenAL reports it.
  const std::string& deviceName() const { return _deviceName; }
  // Buffers held on the device (one per clip), and voices holding a source.
  size_t bufferCount() const;
  size_t voiceCount() const;

  // What OpenAL itself holds for a voice, for tests and tools; nullopt for a voice without a source.
  struct VoiceState {
    bool playing = false;
    float gain = 0;
    float pitch = 0;
    bool loop = false;
    uint32_t buffer = 0;
    double offsetSeconds = 0;  // play position in the clip
  };
  std::optional<VoiceState> Inspect(int voice) const;

 private:
  struct State;
  explicit OpenALAudioDevice(std::unique_ptr<State> state);

  std::unique_ptr<State> _state;
  std::string _deviceName;
};

// The audio device of a windowed run: OpenAL Soft on the default output (or `deviceName`). Where no
// output opens (CI machines, containers) it answers a null device instead, after exactly one
// warning line, and the game plays on silently. Headless runs keep the built-in null device and
// never call this. The caller installs the answer with AudioDevice::SetCurrent and keeps it alive
// until the engine has shut down.
std::unique_ptr<AudioDevice> CreateWindowAudioDevice(const std::string& deviceName = {});

}  // namespace engine
