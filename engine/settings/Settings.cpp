/*
 * Holds the program's settings in one table behind a mutex and answers typed reads of it. Load has
 * ReadFile parse and check the JSON file, lays the environment's entries over the result and swaps
 * the finished table in under the lock. Reads go through Find, which copies the entry out, and
 * convert the value only then; one that does not fit ends in ReportBadValue and the caller's
 * default. The `warned` set limits those reports to one per key until the next Load or Clear,
 * while the kinds given to Declare outlive both and are checked at each Load.
 */
#include "engine/settings/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view kEnvironmentPrefix = "DRUMLIN_";
// A settings file is a handful of lines; anything this big is not one.
constexpr size_t kMaximumFileBytes = 1 << 20;
// Keys are names such as "server_address"; a longer one is a mistake, and would fill log lines.
constexpr size_t kMaximumKeyBytes = 64;

// The flag decides how strict a read is: the text "8080" from a variable can be read as a number,
// while the string "8080" in the file is reported when a number is asked for.
struct Entry {
  json value;                    // as the file has it; from the environment always the text
  bool fromEnvironment = false;  // text to be parsed into the type asked for
  std::string source;
};

struct SettingsState {
  std::mutex mutex;
  // std::less<> lets find() take a string_view without building a string first.
  std::map<std::string, Entry, std::less<>> entries;
  std::set<std::string, std::less<>> warned;
  // Filled by Declare and kept by both Load and Clear, since static initialisers add to it only
  // once.
  std::vector<std::pair<std::string, Settings::Kind>> declared;
};

// The state is built on first use, so Declare works from static initialisers in other files,
// whatever order they run in.
SettingsState& State() {
  static SettingsState s;
  return s;
}
StateRegistrar reset(StateScope::Host, "Settings", &Settings::Clear);

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
  // may hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Keys and pointers in messages come from a file that may hold anything: keep them on one line.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A newline comes out as \x0a. Bytes from 0x80 up pass unchanged, so UTF-8 text stays
    // readable.
    if (u < 0x20 || u == 0x7F)
      out += fmt::format("\\x{:02x}", u);
    else
      out += c;
  }
  return out;
}

// Follows JSON Pointer's escapes, where '~' becomes "~0" and '/' becomes "~1": the key "a/b" reads
// "/a~1b". An overlong key is shown as an excerpt, without these escapes.
std::string Pointer(std::string_view key) {
  if (key.size() > kMaximumKeyBytes) return "/" + Log::Excerpt(key, kMaximumKeyBytes);
  std::string out = "/";
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return Printable(out);
}

const char* KindName(const json& v) {
  switch (v.type()) {
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::null: return "null";
    default: return "something else";
  }
}

// A string comes back without its quotes; other values come back as their JSON text, such as 42 or
// true.
std::string Text(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Returns a copy, so the lock is gone when the caller goes on. ReportBadValue takes the same
// mutex, which is not recursive, and would deadlock if a caller still held it.
std::optional<Entry> Find(std::string_view key) {
  SettingsState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.entries.find(key);
  if (it == s.entries.end()) return std::nullopt;
  return it->second;
}

// One warning per key and load: a value read every frame must not flood the log.
void ReportBadValue(std::string_view key, const Entry& e, std::string_view expected) {
  {
    // The lock covers only the insert; the formatting and logging below run without it.
    SettingsState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.warned.insert(std::string(key)).second) return;
  }
  // A value shows in part: it may be long (a 300 KB paste), and the log is no place for all of it.
  const std::string got =
      Settings::IsSecret(key) ? std::string(KindName(e.value)) : fmt::format("\"{}\"", Log::Excerpt(Text(e.value)));
  Log::WarningF("Settings: {}: expected {}, got {}; using the default", e.source, expected, got);
}

struct FileResult {
  std::map<std::string, Entry, std::less<>> entries;
  bool holdsSecrets = false;
  // Cleared only when the path does not exist. A file that exists but cannot be read or parsed
  // keeps true, and Load then counts 0 entries from it.
  bool found = true;
};

// The file's bytes, at most kMaximumFileBytes of them, or nothing (with the warning given). Only a
// regular file is read: a pipe would hold start-up until something writes to it, and a device (a
// link to /dev/zero, say) never ends.
std::optional<std::string> ReadBounded(const fs::path& file, bool& found) {
  const std::string name = file.string();
  // O_NONBLOCK lets the open of a pipe return at once instead of waiting for a writer, so that the
  // check for a regular file below can turn it down. O_CLOEXEC keeps the descriptor out of
  // programs started with exec.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A missing file, or a path that runs through something that is not a folder, is a normal case
    // and gets no warning.
    if (error == ENOENT || error == ENOTDIR) {
      found = false;
      return std::nullopt;
    }
    Log::WarningF("Settings: cannot read {} ({}); using the environment and defaults", name, std::strerror(error));
    return std::nullopt;
  }
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asks about the open descriptor, not the path, so the checks hold for the very file that is
  // read, even if the path is replaced meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Log::WarningF("Settings: cannot read {} ({}); using the environment and defaults", name, std::strerror(errno));
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    Log::WarningF("Settings: {} is a folder, not a settings file; using the environment and defaults", name);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    Log::WarningF("Settings: {} is not a regular file (a pipe or a device); using the environment and defaults", name);
    return std::nullopt;
  }
  // Read up to one byte past the limit, whatever the size said: a file may grow while it is read.
  std::string text;
  char buffer[8192];
  // A file of exactly 1048576 bytes gets one more read, which returns 0 and accepts it. With one
  // byte more the loop ends and the warning below follows. The text can pass the limit by at most
  // one buffer.
  while (text.size() <= kMaximumFileBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal broke the read off before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Log::WarningF("Settings: cannot read {} ({}); using the environment and defaults", name, std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
  Log::WarningF("Settings: {} is more than a settings file can be ({} bytes); using the environment and defaults", name,
                kMaximumFileBytes);
  return std::nullopt;
}

FileResult ReadFile(const fs::path& file) {
  FileResult result;
  // No path is known: an empty result without a warning.
  if (file.empty()) return result;
  const std::string name = file.string();
  const std::optional<std::string> text = ReadBounded(file, result.found);
  if (!text) return result;

  json root;
  // Keys of the top-level object met more than once: JSON keeps the last, silently.
  std::set<std::string> seen, repeated;
  // Keys of the top-level object arrive at depth 1; those of nested objects lie deeper and are not
  // counted. Returning true keeps each value in the result.
  const json::parser_callback_t noteKeys = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second)
      repeated.insert(parsed.get<std::string>());
    return true;
  };
  try {
    root = json::parse(*text, noteKeys, true, /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    // what() is "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
    std::string what = e.what();
    if (auto pos = what.find("] "); pos != std::string::npos) what.erase(0, pos + 2);
    // The text read so far may be the inside of a secret: name the position, never the token.
    constexpr std::string_view kLastRead = "; last read: '";
    if (auto from = what.find(kLastRead); from != std::string::npos) {
      // A message ending in "; last read: 'x'; expected ']'" keeps only "; expected ']'" of that
      // part. Without a later "; expected " everything from the token on is dropped.
      const size_t expected = what.rfind("; expected ");
      what.erase(from, expected != std::string::npos && expected > from ? expected - from : std::string::npos);
    }
    Log::WarningF("Settings: {}: not valid JSON ({}); the file is ignored", name, Printable(what));
    return result;
  }
  // An array or a bare value is valid JSON as well, but has no keys to read.
  if (!root.is_object()) {
    Log::WarningF("Settings: {} at \"\" (the top level): expected an object of settings, got {}; the file is ignored",
                  name, KindName(root));
    return result;
  }

  for (const std::string& key : repeated)
    Log::WarningF("Settings: {} at {}: the key is set more than once; the last value is used", name, Pointer(key));
  for (auto& [key, value] : root.items()) {
    const std::string where = fmt::format("{} at {}", name, Pointer(key));
    if (key.size() > kMaximumKeyBytes) {
      Log::WarningF("Settings: {}: a key is at most {} characters; the entry is ignored", where, kMaximumKeyBytes);
      continue;
    }
    if (!Settings::IsValidKey(key)) {
      Log::WarningF("Settings: {}: a key is lower-case letters, digits and underscores; the entry is ignored", where);
      continue;
    }
    // Past this check a stored value is a string, number or boolean, which the typed reads and
    // Text rely on.
    if (!value.is_string() && !value.is_number() && !value.is_boolean()) {
      Log::WarningF("Settings: {}: expected a string, number or boolean, got {}; the entry is ignored", where,
                    KindName(value));
      continue;
    }
    // An empty string under a secret's name does not count, so a blank entry does not bring on the
    // warning about permissions.
    if (Settings::IsSecret(key) && !(value.is_string() && value.get_ref<const std::string&>().empty()))
      result.holdsSecrets = true;
    result.entries[key] = Entry{value, false, where};
  }

  // The error_code form does not throw; if the status cannot be had, the check is skipped. Mode
  // 0640 has the group's read bit 0040 set and so warns, but the entries are used all the same.
  std::error_code ec;
  const fs::perms perms = fs::status(file, ec).permissions();
  if (!ec && result.holdsSecrets && (perms & (fs::perms::group_read | fs::perms::others_read)) != fs::perms::none)
    Log::WarningF("Settings: {} holds secrets and other users can read it; make it private (chmod 600)", name);
  return result;
}

}  // namespace

fs::path Settings::DefaultFile() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "drumlin" / "settings.json";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".config" / "drumlin" / "settings.json";
  // ReadFile takes the empty path as no file, and Load logs it so.
  return {};
}

std::map<std::string, std::string> Settings::ProcessEnvironment() {
  std::map<std::string, std::string> out;
  // The table itself may be null, for instance after clearenv().
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry = *e;
    if (!entry.starts_with(kEnvironmentPrefix)) continue;
    // Splits at the first '=', so a value may hold more of them.
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    out.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  return out;
}

void Settings::Load() { Load(DefaultFile(), ProcessEnvironment()); }

void Settings::Load(const fs::path& file, const std::map<std::string, std::string>& environment) {
  FileResult fromFile = ReadFile(file);
  // Built before the entries are moved out below, since it needs their count.
  const std::string fromWhere = file.empty()      ? std::string("no settings file")
                                : !fromFile.found ? fmt::format("no settings file at {}", file.string())
                                                  : fmt::format("{} from {}", fromFile.entries.size(), file.string());
  std::map<std::string, Entry, std::less<>> entries = std::move(fromFile.entries);

  size_t environmentCount = 0;
  for (const auto& [name, value] : environment) {
    if (!std::string_view(name).starts_with(kEnvironmentPrefix)) continue;
    // DRUMLIN_SERVER_ADDRESS gives "server_address", which maps back to the same name and is
    // taken. DRUMLIN_Server gives "server", which maps back to DRUMLIN_SERVER, so it is skipped.
    const std::string key = Lower(std::string_view(name).substr(kEnvironmentPrefix.size()));
    // Names that do not map back to exactly this key (lower case in them, punctuation) are not settings.
    if (!IsValidKey(key) || EnvironmentName(key) != name) continue;
    // Assigning replaces an entry of the same key from the file, source included; that is how the
    // environment wins.
    entries[key] = Entry{json(value), true, "environment " + name};
    ++environmentCount;
  }

  // The log line lists the keys only, not their values.
  std::string keys;
  for (const auto& [key, entry] : entries) keys += (keys.empty() ? "" : ", ") + key;
  Log::InfoF("Settings: {}, {} from the environment{}{}", fromWhere, environmentCount, keys.empty() ? "" : ": ", keys);

  SettingsState& s = State();
  std::vector<std::pair<std::string, Kind>> declared;
  {
    std::lock_guard lock(s.mutex);
    s.entries = std::move(entries);
    s.warned.clear();
    // Copied so that the checks below run without the lock, which Has and the reads take
    // themselves.
    declared = s.declared;
  }
  // Values of the wrong type are reported now, at start-up, not at a first read that may never come.
  for (const auto& [key, kind] : declared) {
    if (!Has(key)) continue;
    switch (kind) {
      // The result is dropped: the call is made for its warning. It also marks the key as warned,
      // so later reads of the bad value stay quiet.
      case Kind::Boolean: Get(key, false); break;
      case Kind::WholeNumber:
        // The full range tests only that the value is a whole number. One too large for a narrower
        // type passes here and is reported when it is read as that type.
        GetInteger(key, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
        break;
      case Kind::Number: GetNumber(key); break;
      // Any stored value can be read as text, so there is nothing to check.
      case Kind::Text: break;
    }
  }
}

void Settings::Declare(std::string key, Kind kind) {
  SettingsState& s = State();
  std::lock_guard lock(s.mutex);
  s.declared.emplace_back(std::move(key), kind);
}

void Settings::Clear() {
  SettingsState& s = State();
  std::lock_guard lock(s.mutex);
  s.entries.clear();
  s.warned.clear();
}

bool Settings::Has(std::string_view key) { return Find(key).has_value(); }

// Without this overload a string literal would pick the bool one, because pointer to bool is a
// built-in conversion and ranks above building a std::string. A null fallback counts as empty
// text.
std::string Settings::Get(std::string_view key, const char* fallback) {
  return Get(key, std::string(fallback ? fallback : ""));
}

std::string Settings::Get(std::string_view key, const std::string& fallback) {
  const std::optional<Entry> e = Find(key);
  return e ? Text(e->value) : fallback;
}

bool Settings::Get(std::string_view key, bool fallback) {
  const std::optional<Entry> e = Find(key);
  if (!e) return fallback;
  // From the file only a JSON true or false counts: the number 1 or the string "yes" there is
  // reported. The words below are for variables, in any case and with spaces around them.
  if (e->value.is_boolean()) return e->value.get<bool>();
  if (e->fromEnvironment) {
    const std::string text = Lower(Trim(e->value.get<std::string>()));
    if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
    if (text == "false" || text == "0" || text == "no" || text == "off") return false;
  }
  ReportBadValue(key, *e, e->fromEnvironment ? "true or false (also 1/0, yes/no, on/off)" : "true or false");
  return fallback;
}

std::optional<int64_t> Settings::GetInteger(std::string_view key, int64_t min, int64_t max) {
  const std::optional<Entry> e = Find(key);
  if (!e) return std::nullopt;
  std::optional<int64_t> value;
  // Must come before is_number_integer, which is true for unsigned values too. A value of 2^63 or
  // more does not fit int64_t and stays unset, so it is reported instead of turning negative.
  if (e->value.is_number_unsigned()) {
    const uint64_t u = e->value.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) value = static_cast<int64_t>(u);
  } else if (e->value.is_number_integer()) {
    value = e->value.get<int64_t>();
  } else if (e->fromEnvironment) {
    const std::string text(Trim(e->value.get<std::string>()));
    int64_t parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be used up: "80ms" parses as 80 but stops at the 'm', so it gives no
    // value. A number too large for int64_t sets ec.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) value = parsed;
  }
  // The caller's type sets the range: read as uint16_t, 70000 is above 65535, so it is reported
  // and the fallback answers.
  if (value && *value >= min && *value <= max) return value;
  ReportBadValue(key, *e, fmt::format("a whole number from {} to {}", min, max));
  return std::nullopt;
}

std::optional<double> Settings::GetNumber(std::string_view key) {
  const std::optional<Entry> e = Find(key);
  if (!e) return std::nullopt;
  if (e->value.is_number()) return e->value.get<double>();
  if (e->fromEnvironment) {
    const std::string text(Trim(e->value.get<std::string>()));
    double parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars also reads "inf" and "nan"; isfinite turns them down.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(parsed)) return parsed;
  }
  ReportBadValue(key, *e, "a number");
  return std::nullopt;
}

std::string Settings::PackageIdentifier(const std::string& fallback) {
  constexpr std::string_view kKey = "package_identifier";
  const std::optional<Entry> e = Find(kKey);
  if (!e) return fallback;
  const std::string id = Text(e->value);
  // A number or boolean in the file fails here, before its text is looked at.
  bool valid = e->value.is_string() && !id.empty() && id.size() <= 255;
  int segments = 0;
  size_t start = 0;
  // The bound is <= so that a trailing dot is caught: "com." leaves start at 4, equal to the size,
  // and the empty segment fails. For "com.game" the last start is 9, past the size of 8, and the
  // loop ends with two segments.
  while (valid && start <= id.size()) {
    const size_t dot = std::min(id.find('.', start), id.size());
    const std::string_view segment(id.data() + start, dot - start);
    valid = !segment.empty() && std::isalpha(static_cast<unsigned char>(segment[0])) &&
            std::all_of(segment.begin(), segment.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    ++segments;
    start = dot + 1;
  }
  if (valid && segments >= 2) return id;
  ReportBadValue(kKey, *e, "a package identifier such as \"com.example.game\"");
  return fallback;
}

std::string Settings::SourceOf(std::string_view key) {
  const std::optional<Entry> e = Find(key);
  return e ? e->source : std::string();
}

// Matches the words anywhere in the key, so "monkey_count" is a secret too. Log messages, Redacted
// and the permission check rest on this answer.
bool Settings::IsSecret(std::string_view key) {
  const std::string k = Lower(key);
  for (std::string_view word : {"key", "secret", "token", "password"})
    if (k.find(word) != std::string::npos) return true;
  return false;
}

std::string Settings::Redacted(std::string_view key) {
  const std::optional<Entry> e = Find(key);
  // Comes before the secret test, so a secret that is missing shows as "[not set]".
  if (!e) return "[not set]";
  if (IsSecret(key)) return "[redacted]";
  return Text(e->value);
}

// Undoes Lower for valid keys, since digits and underscores have no case. Load compares the two to
// accept a variable.
std::string Settings::EnvironmentName(std::string_view key) {
  std::string out(kEnvironmentPrefix);
  for (char c : key) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Plain ASCII ranges keep the answer independent of the locale. Allowing capitals would let two
// keys share one variable name.
bool Settings::IsValidKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace engine
