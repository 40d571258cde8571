/*
 * Turns the bytes of a WAV file into an AudioClip, and registers a loader for .wav assets that
 * does so. Disk reads go through ReadWav, which hands the whole file to DecodeWav; that walks the
 * chunks in order, lets ReadFormat check the fmt chunk, and builds the clip at the first data
 * chunk. The fmt chunk has to come first, since its frame size is needed to check and count the
 * samples. Input that does not fit is reported by throwing ContentError, so no half-filled clip is
 * returned.
 */
#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxFrequency = 1'000'000;
// The tail every WAVE_FORMAT_EXTENSIBLE sub-format GUID shares; its first two bytes are the format tag.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// WAV numbers are little-endian: bytes 44 AC read as 0xAC44, or 44100. Nothing here checks length,
// so callers make sure the bytes exist first.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
bool Is(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::string ChunkName(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(p[i]);
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

struct Format {
  int channels = 0;
  int frequency = 0;
  int blockAlign = 0;
};

// p points at the chunk's body, and at is its header's offset, used in messages alone. The caller
// must already have checked that size bytes are there.
Format ReadFormat(const uint8_t* p, uint32_t size, size_t at, const std::string& file) {
  auto fail = [&](const std::string& what) {
    throw ContentError(file, "", fmt::format("expected {} in the fmt chunk at byte {}", what, at));
  };
  if (size < 16) fail(fmt::format("at least 16 bytes of format (found {})", size));
  uint16_t tag = U16(p);
  if (tag == kFormatExtensible) {
    // The sub-format GUID fills bytes 24 to 39, hence the 40-byte minimum. Its first two bytes
    // replace the outer tag, so both layouts meet the same PCM test below.
    if (size < 40) fail(fmt::format("40 bytes of extensible format (found {})", size));
    const uint8_t* guid = p + 24;
    if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) != 0) fail("a PCM sub-format");
    tag = U16(guid);
  }
  if (tag != kFormatPcm) fail(fmt::format("uncompressed PCM (format {})", tag));
  Format f;
  f.channels = U16(p + 2);
  const uint32_t rate = U32(p + 4);
  f.blockAlign = U16(p + 12);
  const int bits = U16(p + 14);
  if (f.channels != 1 && f.channels != 2) fail(fmt::format("1 or 2 channels (found {})", f.channels));
  if (bits != 16) fail(fmt::format("16-bit samples (found {}-bit)", bits));
  if (rate == 0 || rate > static_cast<uint32_t>(kMaxFrequency))
    fail(fmt::format("a sample rate of 1 to {} Hz (found {})", kMaxFrequency, rate));
  f.frequency = static_cast<int>(rate);
  // 16-bit samples take 2 bytes per channel, so mono needs 2 and stereo 4. DecodeWav divides by
  // this value and counts on it being neither zero nor at odds with the channel count.
  if (f.blockAlign != f.channels * 2)
    fail(
        fmt::format("a block size of {} bytes for {} channel(s) (found {})", f.channels * 2, f.channels, f.blockAlign));
  return f;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> bytes, const std::string& file) {
  auto fail = [&](const std::string& what) { throw ContentError(file, "", "expected " + what); };
  if (bytes.size() < 12 || !Is(bytes.data(), "RIFF") || !Is(bytes.data() + 8, "WAVE"))
    fail("a RIFF/WAVE file (no \"RIFF\"...\"WAVE\" header)");

  // Writers that stream often leave the RIFF size wrong, so chunks are walked up to whichever ends first.
  const size_t end = std::min<size_t>(bytes.size(), 8 + static_cast<size_t>(U32(bytes.data() + 4)));
  const uint8_t* base = bytes.data();
  bool haveFormat = false;
  Format format;
  size_t at = 12;
  while (true) {
    // Testing at > end first keeps the unsigned end - at from wrapping. With a RIFF size of 0, end
    // is 8 while at starts at 12, so the walk stops here.
    if (at > end || end - at < 8) fail(haveFormat ? "a data chunk" : "a fmt chunk");
    const uint8_t* header = base + at;
    const uint32_t size = U32(header + 4);
    const size_t body = at + 8;
    const size_t left = end - body;
    if (Is(header, "fmt ")) {
      if (size > left)
        fail(fmt::format("a whole fmt chunk at byte {} (it claims {} bytes, {} remain)", at, size, left));
      format = ReadFormat(base + body, size, at, file);
      haveFormat = true;
    } else if (Is(header, "data")) {
      if (!haveFormat) fail(fmt::format("a fmt chunk before the data chunk at byte {}", at));
      if (size > left)
        fail(fmt::format("a whole data chunk at byte {} (it claims {} bytes, {} remain: truncated file)", at, size,
                         left));
      if (size == 0) fail(fmt::format("at least one sample frame in the data chunk at byte {}", at));
      if (size % static_cast<uint32_t>(format.blockAlign) != 0)
        fail(fmt::format("whole sample frames of {} bytes in the data chunk at byte {} (found {} bytes)",
                         format.blockAlign, at, size));
      auto clip = std::make_shared<AudioClip>();
      clip->_channels = format.channels;
      clip->_frequency = format.frequency;
      // For stereo, 8820 bytes make 2205 frames but 4410 samples, as _data holds both channels
      // interleaved.
      clip->_frames = size / static_cast<uint32_t>(format.blockAlign);
      clip->_data.resize(size / 2);
      const uint8_t* p = base + body;
      for (size_t i = 0; i < clip->_data.size(); ++i, p += 2) clip->_data[i] = static_cast<int16_t>(U16(p));
      return clip;
    } else if (size > left) {
      fail(fmt::format("a whole \"{}\" chunk at byte {} (it claims {} bytes, {} remain)", ChunkName(header), at, size,
                       left));
    }
    // Chunks are padded to an even length.
    at = body + size + (size & 1u);
    // The padding can carry at one past end when an odd-sized last chunk has no pad byte. The next
    // pass then reports the chunk still being looked for.
    if (at > end) at = end;
  }
}

namespace {

std::shared_ptr<AudioClip> ReadWav(const std::string& file, const std::string& display) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(display, "", "expected a readable WAV file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ContentError(display, "", "expected a readable WAV file");
  return AudioClip::DecodeWav(bytes, display);
}

// Errors name content files as the rest of the content does: relative to the content folder.
std::string DisplayName(const std::string& file) {
  const std::filesystem::path rel =
      std::filesystem::path(file).lexically_normal().lexically_relative(Resources::ContentRoot().lexically_normal());
  // A result starting with ".." lies outside the content folder, and an empty one means no
  // relative path could be formed; both keep the name as given.
  return rel.empty() || *rel.begin() == ".." ? file : rel.generic_string();
}

Registrar reg([] {
  RegisterAssetLoader(
      ".wav", [](const std::string& file) -> std::shared_ptr<Asset> { return ReadWav(file, DisplayName(file)); });
});

}  // namespace

// Errors here show the path as the caller gave it, while the registered loader passes it through
// DisplayName.
std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& file) { return ReadWav(file, file); }

}  // namespace engine
