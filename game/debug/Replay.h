#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

// A replay: what a run needs to be played again to the same state. The seed, the level the store
// held at the start, how the run was driven (a person, or the bot at some skill for some levels), and
// every input event with the frame whose latch applied it. A simulated run (headless or a fixed-step
// window) is a function of these, so playing the events back at their frames reaches the same
// summary and the same store; a bug report can carry one.
//
// The file: "DRUMLIN-REPLAY" and a format version, the header, one record per event, then the run's
// frame count and a CRC-32 of everything before it. Little-endian throughout.
struct ReplayHeader {
  uint64_t seed = 1;
  bool seeded = false;  // the seed was given (--seed), which also starts the virtual clocks at a fixed time
  int32_t startLevel = 1;
  bool autoplay = false;
  int32_t levels = 0;            // --levels of an autoplay run, 0 for none
  std::string skill;             // the autoplay skill's name, empty for the plain bot
  bool personClosedAds = false;  // full-screen ads waited for a tap to close (a window's run)
};

struct ReplayEvent {
  int64_t frame = 0;
  engine::InputEvent event;
};

struct Replay {
  static constexpr uint32_t kVersion = 1;
  static constexpr size_t kMaximumBytes = 256u << 20;
  static constexpr size_t kMaximumText = 4096;

  ReplayHeader header;
  std::vector<ReplayEvent> events;
  int64_t frames = 0;  // frames the recorded run ran

  // Reads and checks a whole file: nothing when it cannot be read, is of another version or is damaged
  // (cut short, a bad record, frames out of order, a wrong checksum), with `error` saying which and where.
  static std::optional<Replay> Read(const std::string& path, std::string& error);
  // Queues every event for the frame it was recorded at.
  void Queue() const;
};

// Writes a replay while the run goes: events go into a fixed buffer as the input latch applies them and
// out to the file when it fills, so recording allocates nothing per frame.
class ReplayRecorder {
 public:
  ReplayRecorder() = default;
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Creates the file (through a temporary beside it, renamed by Finish) and starts hearing the input
  // latch. False, with the reason, when it cannot be written.
  bool Start(const std::string& path, const ReplayHeader& header, std::string& why);
  // Writes the frame count and the checksum and puts the file in place. False, with the reason, when a
  // write failed on the way (the temporary is removed then).
  bool Finish(int64_t frames, std::string& why);

 private:
  static void Observe(int64_t frame, const engine::InputEvent& event, void* self);
  void Put(const void* data, size_t size);
  template <class T>
  void PutValue(T value);
  void Flush();

  std::FILE* _file = nullptr;
  std::string _path, _temporary;
  uint32_t _crc = 0;
  bool _failed = false;
  size_t _used = 0;
  unsigned char _buffer[64 * 1024];
};
