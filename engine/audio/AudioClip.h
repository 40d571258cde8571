#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// A sound decoded into memory: 16-bit PCM, mono or stereo, at the file's own rate. Clips are loaded
// through Resources ("Sounds/BalloonBurst" reads content/resources/Sounds/BalloonBurst.wav) and
// shared by every source that plays them.
class AudioClip : public Asset {
 public:
  int channels() const { return _channels; }
  int frequency() const { return _frequency; }
  // Sample frames (one sample per channel each).
  int64_t samples() const { return _frames; }
  double length() const { return _frequency > 0 ? static_cast<double>(_frames) / _frequency : 0.0; }
  // Interleaved samples, channels() per frame.
  const std::vector<int16_t>& data() const { return _data; }

  // Decodes a RIFF/WAVE file of 16-bit PCM. `file` names the source in errors. Throws ContentError
  // saying what was expected where the bytes are not a playable clip.
  static std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& file);
  // Reads and decodes a WAV file from disk; a file that cannot be read is a ContentError too.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& file);

 private:
  int _channels = 0;
  int _frequency = 0;
  int64_t _frames = 0;
  std::vector<int16_t> _data;
};

}  // namespace engine
