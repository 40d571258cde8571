#pragma once
#include <string>

namespace engine {

// Something loaded from content/resources by path: a data record, a template, a clip, a material.
class Asset {
 public:
  virtual ~Asset() = default;
  // Resource path without extension, e.g. "_Data/Level12".
  const std::string& path() const { return _path; }
  void SetPath(std::string path) { _path = std::move(path); }

 private:
  std::string _path;
};

}  // namespace engine
