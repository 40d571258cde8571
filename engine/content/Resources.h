#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// Authored content on disk: <root>/scenes/<Name>.json and <root>/resources/<path>.<ext>. Loads are
// cached by path and safe from any thread (scenes are read on a worker).
class Resources {
 public:
  // The content folder (holding scenes/ and resources/). Default: $DRUMLIN_CONTENT_DIR, else content/
  // beside the executable, else ../share/drumlin/content from the executable's folder. When none
  // holds content, the first call throws ContentError naming where it looked (and so does every
  // call until one is found or set).
  static void SetContentRoot(std::filesystem::path root);
  static const std::filesystem::path& ContentRoot();
  static std::filesystem::path ResourcesDir();
  static std::filesystem::path ScenesDir();

  // The asset at a resource path without extension ("Bullet", "_Data/Level12"): <path>.json, else
  // <path> with a registered loader's extension. nullptr when no such file exists. Bad content, and a path
  // that would leave resources/ ("../x", "/x"), throw ContentError; a file that fails is not cached.
  static std::shared_ptr<Asset> Load(const std::string& path);
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    return std::dynamic_pointer_cast<T>(Load(path));
  }
  // Every asset directly in a folder ("Skyboxes"), ordered by file name; LoadAll keeps those of type T.
  // Files without a loader for their extension are not assets and are passed over.
  static std::vector<std::shared_ptr<Asset>> LoadAllIn(const std::string& folder);
  template <class T>
  static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& a : LoadAllIn(folder))
      if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
    return out;
  }
  static void ClearCache();
};

}  // namespace engine
