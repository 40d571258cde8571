#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// Bad content: which file, where in it (a JSON pointer) and what was expected. Loaders throw it; the
// game reports it as one line and exits with status 2.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string pointer, std::string what)
      : std::runtime_error(Format(file, pointer, what)),
        _file(std::move(file)),
        _pointer(std::move(pointer)),
        _what(std::move(what)) {}

  const std::string& file() const { return _file; }
  const std::string& pointer() const { return _pointer; }
  const std::string& expected() const { return _what; }

  static std::string Format(const std::string& file, const std::string& pointer, const std::string& what) {
    std::string s = file;
    if (!pointer.empty()) s += ": " + pointer;
    return s + ": " + what;
  }

 private:
  std::string _file, _pointer, _what;
};

}  // namespace engine
