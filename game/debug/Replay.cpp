/*
 * Saves a run's input events to a binary file and reads them back. Start writes the header and
 * registers Observe, which the input latch calls with events; values go through PutValue into Put,
 * which keeps the checksum and fills the buffer that Flush writes out, and Finish adds the end
 * record and renames the temporary file. Replay::Read walks the same layout through Reader,
 * stopping at the first wrong value, and Queue posts the events again. Writer and reader must
 * agree on the fields' order and widths, so a layout change touches both and needs a new kVersion.
 */
#include "game/debug/Replay.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "engine/input/Input.h"
#include "game/playerdata/UserData.h"

namespace {

constexpr char kMagic[] = "DRUMLIN-REPLAY";  // 14 bytes, no terminator in the file
constexpr size_t kMagicSize = sizeof(kMagic) - 1;
constexpr unsigned char kEventTag = 'E', kEndTag = 'Z';
// The highest type Read accepts, inclusive, whereas kMaximumKey is exclusive. An event type added
// after Focus would be refused until this is raised.
constexpr int kLastEventType = static_cast<int>(engine::InputEvent::Type::Focus);
constexpr int kMaximumKey = engine::kKeyCodeCount;

// Entry i is byte i shifted out through the reflected polynomial, low bit first. For i = 128,
// seven shifts bring the set bit down to 1 and the eighth yields 0xEDB88320 itself.
constexpr std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrc = CrcTable();

// A running CRC-32 (IEEE), kept inverted between calls.
uint32_t Crc(uint32_t crc, const unsigned char* p, size_t n) {
  // Undoing the inversion on entry lets calls be chained: summing pieces one after another,
  // starting from 0, equals one call over the whole. Put sums in pieces, Read in one go.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = kCrc[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Reads the file's values in order, failing at the first byte that is missing or wrong.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : _bytes(bytes) {}
  size_t at() const { return _at; }
  bool done() const { return _at == _bytes.size(); }
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(_bytes.data()); }

  // Assembles the value byte by byte, lowest first, so the machine's own byte order does not
  // matter: 2C 01 00 00 reads as 300. When too few bytes remain, nothing is consumed and `out` is
  // untouched. _at never passes the size, so the subtraction cannot wrap.
  template <class T>
  bool Get(T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (_bytes.size() - _at < sizeof(T)) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(static_cast<unsigned char>(_bytes[_at + i])) << (8 * i);
    _at += sizeof(T);
    if constexpr (std::is_same_v<T, float>) {
      const uint32_t bits = static_cast<uint32_t>(v);
      std::memcpy(&out, &bits, sizeof out);
    } else {
      out = static_cast<T>(v);
    }
    return true;
  }
  bool Text(size_t size, std::string& out) {
    if (_bytes.size() - _at < size) return false;
    out.assign(_bytes, _at, size);
    _at += size;
    return true;
  }

 private:
  const std::string& _bytes;
  size_t _at = 0;
};

}  // namespace

std::optional<Replay> Replay::Read(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = fmt::format("{}: not a readable file", path);
    return std::nullopt;
  }
  if (const uintmax_t size = fs::file_size(path, ec); ec || size > kMaximumBytes) {
    error = fmt::format("{}: larger than a replay can be ({} MB at most)", path, kMaximumBytes >> 20);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in && !in.eof()) {
    error = fmt::format("{}: cannot be read ({})", path, std::strerror(errno));
    return std::nullopt;
  }
  Reader r(bytes);
  // The position reported is where the reader stands: at the start of a value that was missing, or
  // just past the fields that held a bad one.
  auto fail = [&](const std::string& what) {
    error = fmt::format("{}: {} at byte {}", path, what, r.at());
    return std::nullopt;
  };
  std::string magic;
  if (!r.Text(kMagicSize, magic) || magic != kMagic) return fail("not a Drumlin replay (no \"DRUMLIN-REPLAY\" mark)");
  uint32_t version = 0;
  if (!r.Get(version)) return fail("damaged: cut short");
  if (version != kVersion)
    return fail(
        fmt::format("made by another version of the game (replay format {}, this game reads {})", version, kVersion));
  Replay replay;
  uint8_t mode = 0, skillSize = 0;
  // The || chain reads left to right and stops at the first failure, so its order is the file's
  // order and must match Start.
  if (!r.Get(replay.header.seed) || !r.Get(replay.header.startLevel) || !r.Get(mode) || !r.Get(replay.header.levels) ||
      !r.Get(skillSize) || !r.Text(skillSize, replay.header.skill))
    return fail("damaged: the header is cut short");
  if (mode > 7 || replay.header.startLevel < 1 || replay.header.startLevel > UserData::kMaxLevel ||
      replay.header.levels < 0 || replay.header.levels > UserData::kMaxLevel)
    return fail("damaged: the header holds impossible values");
  replay.header.autoplay = mode & 1;
  replay.header.seeded = mode & 2;
  replay.header.personClosedAds = mode & 4;
  int64_t lastFrame = 0;
  for (;;) {
    uint8_t tag = 0;
    if (!r.Get(tag)) return fail("damaged: cut short (no end record)");
    if (tag == kEndTag) break;
    if (tag != kEventTag) return fail(fmt::format("damaged: an unknown record {}", tag));
    ReplayEvent e;
    uint8_t type = 0, button = 0, flags = 0;
    int32_t key = 0;
    uint16_t textSize = 0;
    if (!r.Get(e.frame) || !r.Get(type) || !r.Get(e.event.position.x) || !r.Get(e.event.position.y) || !r.Get(button) ||
        !r.Get(flags) || !r.Get(key) || !r.Get(textSize))
      return fail("damaged: an event is cut short");
    // Equal frames pass, since several events can share one. lastFrame starts at 0, so a negative
    // frame is refused too.
    if (e.frame < lastFrame) return fail("damaged: events out of frame order");
    if (type > kLastEventType || button >= engine::Input::kPointerButtons || flags > 7 || key < 0 ||
        key >= kMaximumKey || textSize > kMaximumText)
      return fail("damaged: an event holds impossible values");
    if (!r.Text(textSize, e.event.text)) return fail("damaged: an event's text is cut short");
    e.event.type = static_cast<engine::InputEvent::Type>(type);
    e.event.button = button;
    e.event.down = flags & 1;
    e.event.keepPosition = flags & 2;
    e.event.focused = flags & 4;
    e.event.key = static_cast<engine::KeyCode>(key);
    lastFrame = e.frame;
    replay.events.push_back(std::move(e));
  }
  if (!r.Get(replay.frames) || replay.frames < lastFrame) return fail("damaged: the end record is cut short or wrong");
  // Taken before the checksum is read, so that its own four bytes stay out of the sum.
  const size_t covered = r.at();
  uint32_t crc = 0;
  if (!r.Get(crc)) return fail("damaged: the checksum is missing");
  if (crc != Crc(0, r.data(), covered)) return fail("damaged: the checksum does not match");
  if (!r.done()) return fail("damaged: bytes after the end");
  return replay;
}

void Replay::Queue() const {
  for (const ReplayEvent& e : events) engine::Input::PostAt(e.frame, e.event);
}

ReplayRecorder::~ReplayRecorder() {
  if (!_file) return;
  // The observer holds a pointer to this object, so it is removed first. A recording that was
  // never finished is discarded with its temporary; after Finish, _file is null and the destructor
  // returns above.
  engine::Input::SetLatchObserver(nullptr, nullptr);
  std::fclose(_file);
  std::error_code ec;
  std::filesystem::remove(_temporary, ec);
}

bool ReplayRecorder::Start(const std::string& path, const ReplayHeader& header, std::string& why) {
  if (header.skill.size() > 255) {
    why = "the skill name is too long";
    return false;
  }
  _path = path;
  _temporary = path + ".part";
  _file = std::fopen(_temporary.c_str(), "wbx");
  // The "x" mode refuses to open a file that exists. A leftover temporary is therefore removed and
  // creation tried once more; any other error is reported below.
  if (!_file && errno == EEXIST) {
    std::error_code ec;
    std::filesystem::remove(_temporary, ec);
    _file = std::fopen(_temporary.c_str(), "wbx");
  }
  if (!_file) {
    why = std::strerror(errno);
    return false;
  }
  Put(kMagic, kMagicSize);
  PutValue(Replay::kVersion);
  PutValue(header.seed);
  PutValue(header.startLevel);
  PutValue(
      static_cast<uint8_t>((header.autoplay ? 1 : 0) | (header.seeded ? 2 : 0) | (header.personClosedAds ? 4 : 0)));
  PutValue(header.levels);
  PutValue(static_cast<uint8_t>(header.skill.size()));
  Put(header.skill.data(), header.skill.size());
  // Registered last, so that no event can be written ahead of the header.
  engine::Input::SetLatchObserver(&ReplayRecorder::Observe, this);
  return true;
}

void ReplayRecorder::Observe(int64_t frame, const engine::InputEvent& e, void* self) {
  auto& r = *static_cast<ReplayRecorder*>(self);
  r.PutValue(kEventTag);
  r.PutValue(frame);
  r.PutValue(static_cast<uint8_t>(e.type));
  r.PutValue(e.position.x);
  r.PutValue(e.position.y);
  r.PutValue(static_cast<uint8_t>(e.button));
  r.PutValue(static_cast<uint8_t>((e.down ? 1 : 0) | (e.keepPosition ? 2 : 0) | (e.focused ? 4 : 0)));
  r.PutValue(static_cast<int32_t>(e.key));
  // Longer text is cut to the limit Read enforces, which would otherwise refuse the whole file.
  const size_t text = std::min(e.text.size(), Replay::kMaximumText);
  r.PutValue(static_cast<uint16_t>(text));
  r.Put(e.text.data(), text);
}

// The inverse of Reader::Get: sizeof(T) bytes go out, lowest first, so the casts at the call sites
// fix the width in the file. A float goes out as its bit pattern.
template <class T>
void ReplayRecorder::PutValue(T value) {
  uint64_t v = 0;
  if constexpr (std::is_same_v<T, float>) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    v = bits;
  } else {
    v = static_cast<uint64_t>(value);
  }
  unsigned char bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  Put(bytes, sizeof(T));
}

void ReplayRecorder::Put(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  _crc = Crc(_crc, p, size);
  while (size > 0) {
    // Flushes only when more bytes are waiting. With 65530 bytes used and 10 to add, 6 fill the
    // buffer, it is flushed, and the other 4 start the next one.
    if (_used == sizeof _buffer) Flush();
    const size_t n = std::min(size, sizeof _buffer - _used);
    std::memcpy(_buffer + _used, p, n);
    _used += n;
    p += n;
    size -= n;
  }
}

void ReplayRecorder::Flush() {
  // A failed write is only remembered here, for Finish to report. The buffer is emptied either
  // way, so the loop in Put can go on.
  if (_used > 0 && _file && std::fwrite(_buffer, 1, _used, _file) != _used) _failed = true;
  _used = 0;
}

bool ReplayRecorder::Finish(int64_t frames, std::string& why) {
  if (!_file) {
    why = "not recording";
    return false;
  }
  engine::Input::SetLatchObserver(nullptr, nullptr);
  PutValue(kEndTag);
  PutValue(frames);
  // The sum covers everything up to and including the frame count. Writing it sends its bytes
  // through Put, which changes _crc again, but the value is already taken.
  const uint32_t crc = _crc;
  PutValue(crc);
  Flush();
  // fclose may still have data to write out, so its result counts as much as fwrite's.
  const bool closed = std::fclose(_file) == 0;
  _file = nullptr;
  std::error_code ec;
  if (_failed || !closed) {
    why = "a write failed (disk full?)";
    std::filesystem::remove(_temporary, ec);
    return false;
  }
  std::filesystem::rename(_temporary, _path, ec);
  if (ec) {
    // The message is taken before the removal, which overwrites ec.
    why = ec.message();
    std::filesystem::remove(_temporary, ec);
    return false;
  }
  return true;
}
