#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Registry.h"

namespace engine {

// The content folder's files as the loaders see them: names for messages, JSON with line and column on
// a parse error, the rules for paths, and the loads in progress on this thread.
class ContentFiles {
 public:
  // How messages name a file: relative to the content root ("resources/Prefabs/Gun.json"), or the full
  // path for a file outside it.
  static std::string DisplayName(const std::filesystem::path& file);
  // Reads and parses a JSON file. An unreadable file or bad JSON throws ContentError.
  static Json ReadJson(const std::filesystem::path& file, const std::string& displayName);
  // A resource or scene path: relative, '/'-separated, without empty, "." or ".." parts, so that content
  // can never name a file outside its folder.
  static bool IsValidPath(const std::string& path);
  // Resource paths being loaded on this thread, outermost first: a path already here is a cycle.
  static std::vector<std::string>& LoadingOnThisThread();
  // "A -> B -> A" from the loads in progress back to `path`.
  static std::string CycleText(const std::string& path);

  // An authored component, found by its type name in the JSON of a scene or template, with the file
  // and JSON pointer where it stands: content checks read authored values without building anything.
  struct FoundComponent {
    const Json* component = nullptr;
    std::string file;
    std::string pointer;
  };
  // The first component of `type` on `object` or, with `below`, on its children in order; an object
  // that instantiates a template ("template": path) has that template's root components too.
  static FoundComponent FindComponent(const Json& object, const std::string& file, const std::string& pointer,
                                      std::string_view type, bool below);
};

}  // namespace engine
