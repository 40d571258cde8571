/*
 * Turns a WavSpec into the bytes of a WAV file for the audio tests. BuildWav fills the fmt
 * payload, adds the chunks in the order the spec asks for, then puts the RIFF header in front and
 * cuts the end. Nothing is checked against anything else, so fields that contradict each other
 * give a malformed file.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

// Builds small WAV files in memory, with knobs for every header field a broken file might get wrong.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t blockAlign = 0;  // 0: channels * bits / 8
  uint16_t bits = 16;
  uint32_t fmtSize = 16;
  bool extensible = false;
  uint16_t subFormat = 1;
  // Includes both ends of the 16-bit range, so a mistake in sign or byte order shows up.
  std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 7};
  int64_t dataSizeDelta = 0;  // added to the data chunk's stated size
  int dataTrim = 0;           // bytes cut off the end of the file
  bool withFmt = true;
  bool withData = true;
  bool dataFirst = false;
  std::string junkBefore;  // an unknown chunk's payload before fmt (odd sizes test the pad byte)
};

// Writes the low byte first: 0x1234 in two bytes gives 34 12. At most four bytes fit, the width of
// the value.
inline void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
// Reads exactly four characters, hence the trailing space in "fmt ".
inline void PutId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

inline std::vector<uint8_t> BuildWav(const WavSpec& s) {
  std::vector<uint8_t> fmt;
  const uint16_t align = s.blockAlign ? s.blockAlign : static_cast<uint16_t>(s.channels * s.bits / 8);
  Put(fmt, s.extensible ? 0xFFFE : s.format, 2);
  Put(fmt, s.channels, 2);
  Put(fmt, s.rate, 4);
  Put(fmt, s.rate * align, 4);
  Put(fmt, align, 2);
  Put(fmt, s.bits, 2);
  if (s.extensible) {
    // Length of the extension that follows: 2 + 4 + 2 + 14 bytes.
    Put(fmt, 22, 2);
    Put(fmt, s.bits, 2);
    Put(fmt, s.channels == 2 ? 3 : 4, 4);
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    Put(fmt, s.subFormat, 2);
    fmt.insert(fmt.end(), tail, tail + 14);
  }
  // Cuts or zero-pads to the wanted size; 14 drops the bits field. The extensible form keeps at
  // least its full 40 bytes.
  fmt.resize(s.extensible ? std::max<size_t>(s.fmtSize, 40) : s.fmtSize, 0);

  std::vector<uint8_t> body;
  PutId(body, "WAVE");
  auto chunk = [&](const char* id, const std::vector<uint8_t>& payload, int64_t sizeDelta = 0) {
    PutId(body, id);
    // The delta changes only the stated size, never the payload.
    Put(body, static_cast<uint32_t>(static_cast<int64_t>(payload.size()) + sizeDelta), 4);
    body.insert(body.end(), payload.begin(), payload.end());
    // Chunks start at even offsets; the pad byte is not counted in the size.
    if (payload.size() % 2) body.push_back(0);
  };
  std::vector<uint8_t> data;
  for (int16_t v : s.samples) Put(data, static_cast<uint16_t>(v), 2);
  if (!s.junkBefore.empty()) chunk("LIST", std::vector<uint8_t>(s.junkBefore.begin(), s.junkBefore.end()));
  if (s.withData && s.dataFirst) chunk("data", data, s.dataSizeDelta);
  if (s.withFmt) chunk("fmt ", fmt);
  if (s.withData && !s.dataFirst) chunk("data", data, s.dataSizeDelta);

  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  Put(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  // Cut last, so the sizes in the headers still describe the whole file.
  out.resize(out.size() - static_cast<size_t>(s.dataTrim));
  return out;
}

}  // namespace audio_test
