#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace engine {

// One voice: plays its clip through the current audio device with its volume and pitch. Playing a
// source that still sounds restarts it, so a source never overlaps itself.
//
// The authored fields are read when the source plays; while it plays, use the setters to change
// volume, pitch or mute on the sounding voice too. isPlaying follows the device, which plays in
// real (unscaled) time: a clip lasts length / pitch seconds whatever the time scale.
class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // > 0, 1 = unchanged; kept at kMinPitch or above when played
  bool loop = false;
  bool playOnAwake = true;  // play when the source becomes active and enabled
  bool mute = false;        // plays silently (still "playing")

  static constexpr float kMinPitch = 0.01f;

  ~AudioSource() override;

  void Play();
  void Stop();
  bool isPlaying() const;

  void SetVolume(float value);
  void SetPitch(float value);
  void SetMute(bool value);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioListener;
  float effectiveVolume() const;
  bool onCurrentDevice() const;
  // Sends the volume to the voice, if it sounds on the current device.
  void ApplyVolume();

  uint64_t _deviceGeneration = 0;  // device the voice was last started on; 0 = never
};

}  // namespace engine
