#pragma once
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Settings of the outside services: keys, ad-unit ids, the server address, page addresses, the
// package identifier. They come from the settings file and the environment, never from code:
//
//   environment DRUMLIN_<KEY> (the key in capitals)  >  settings file entry  >  the caller's default
//
// The file is one JSON object of keys to strings, numbers or booleans. Keys are lower-case letters,
// digits and underscores, so each maps to exactly one variable name. A file that cannot be read or
// parsed, or an entry that is wrong, is reported as a warning naming the file and the JSON pointer;
// the game goes on with the environment and defaults (these are optional outside services, not the
// game's content). A key set twice in the file is a warning too (the last value counts). Only a
// regular file is read, and at most 1 MB of it.
//
// Keys whose name holds "key", "secret", "token" or "password" are secrets: their values never
// reach the log, not even in error messages. Use Redacted(key) to show a value.
//
// Loaded once at start-up; safe to read from any thread.
class Settings {
 public:
  Settings() = delete;

  // $XDG_CONFIG_HOME/drumlin/settings.json (an absolute XDG_CONFIG_HOME only), else
  // ~/.config/drumlin/settings.json; empty when neither is known.
  static std::filesystem::path DefaultFile();

  // Replaces every setting with those of DefaultFile() and the process environment.
  static void Load();
  // Replaces every setting with those of `file` (a missing file is fine) and of the DRUMLIN_
  // variables in `environment` (name to value; other names are ignored).
  static void Load(const std::filesystem::path& file, const std::map<std::string, std::string>& environment);
  // The DRUMLIN_ variables of this process.
  static std::map<std::string, std::string> ProcessEnvironment();
  // Forgets every setting.
  static void Clear();

  // A key that a part of the program reads as one kind of value: Load() reports a value of another
  // kind at once (a warning naming where it came from), rather than at its first read, which may come
  // late or never. Declare from static initialisers, next to the code that reads the key.
  enum class Kind { Boolean, WholeNumber, Number, Text };
  static void Declare(std::string key, Kind kind);

  static bool Has(std::string_view key);

  // Typed reads. A value that is absent answers `fallback`; one that does not fit the type asked
  // for answers `fallback` too, with one warning per key saying where it came from and what was
  // expected. Text asked of a number or boolean in the file answers its JSON text.
  static std::string Get(std::string_view key, const char* fallback);
  static std::string Get(std::string_view key, const std::string& fallback);
  static bool Get(std::string_view key, bool fallback);
  template <std::integral T>
  requires(!std::same_as<T, bool>) static T Get(std::string_view key, T fallback) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    const int64_t min = std::is_signed_v<T> ? static_cast<int64_t>(lo) : 0;
    const int64_t max = static_cast<uint64_t>(hi) > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                            ? std::numeric_limits<int64_t>::max()
                            : static_cast<int64_t>(hi);
    const std::optional<int64_t> v = GetInteger(key, min, max);
    return v ? static_cast<T>(*v) : fallback;
  }
  template <std::floating_point T>
  static T Get(std::string_view key, T fallback) {
    const std::optional<double> v = GetNumber(key);
    return v ? static_cast<T>(*v) : fallback;
  }

  // The application's package identifier from "package_identifier": dotted segments of letters,
  // digits and underscores, each starting with a letter, at least two ("com.example.game"). An
  // identifier of another shape is reported and `fallback` answers.
  static std::string PackageIdentifier(const std::string& fallback);

  // Where a key's value comes from, for messages: "environment DRUMLIN_SERVER_ADDRESS",
  // "/home/me/.config/drumlin/settings.json at /server_address"; empty when it is not set.
  static std::string SourceOf(std::string_view key);
  static bool IsSecret(std::string_view key);
  // The value fit for a log line or a screen: "[not set]" when absent, "[redacted]" for a secret,
  // else the value as text.
  static std::string Redacted(std::string_view key);
  // "DRUMLIN_" followed by the key in capitals.
  static std::string EnvironmentName(std::string_view key);
  static bool IsValidKey(std::string_view key);

 private:
  static std::optional<int64_t> GetInteger(std::string_view key, int64_t min, int64_t max);
  static std::optional<double> GetNumber(std::string_view key);
};

}  // namespace engine
