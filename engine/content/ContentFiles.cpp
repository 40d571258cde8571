/*
 * Gives the loaders their shared rules for files and paths, and searches authored JSON for
 * components. Paths are made relative to the content root for messages, and read and parse
 * failures are turned into ContentError under that name. Path validation keeps content inside its
 * folder, while a per-thread list of loads lets callers detect a resource that needs itself. The
 * component search follows templates through Resources, so it can itself cause files to be loaded.
 */
#include "engine/content/ContentFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"

namespace engine {

std::string ContentFiles::DisplayName(const std::filesystem::path& file) {
  const std::filesystem::path rel =
      file.lexically_normal().lexically_relative(Resources::ContentRoot().lexically_normal());
  // With the root "/game/content", the file "/game/saves/a.json" comes out as "../saves/a.json". A
  // leading ".." means it lies outside, and an empty result means there is no relative path, so
  // both show the full path.
  if (rel.empty() || *rel.begin() == "..") return file.generic_string();
  return rel.generic_string();
}

Json ContentFiles::ReadJson(const std::filesystem::path& file, const std::string& displayName) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(displayName, "", std::string("expected a readable file (") + std::strerror(errno) + ")");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ContentError(displayName, "", "expected a readable file (read failed)");
  try {
    return Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    // The parser's own text already says where ("parse error at line 3, column 7: ..."); drop its id.
    std::string what = e.what();
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what.erase(0, close + 2);
    throw ContentError(displayName, "", "expected well-formed JSON (" + what + ")");
  }
}

bool ContentFiles::IsValidPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  // A backslash separates folders on Windows, and a NUL would end the name early in system calls,
  // so either could make the opened file differ from the checked path.
  if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  // "Prefabs/Gun" has 11 characters: the parts start at 0 and 8, then start becomes 12 and the
  // loop ends. "a//b" fails on the empty part between its slashes.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string_view part(path.data() + start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::vector<std::string>& ContentFiles::LoadingOnThisThread() {
  // One list per thread needs no lock, and the same resource loading on two threads at once is not
  // mistaken for a cycle.
  thread_local std::vector<std::string> loading;
  return loading;
}

std::string ContentFiles::CycleText(const std::string& path) {
  auto& loading = LoadingOnThisThread();
  // With A, B and C loading, a request for B gives "B -> C -> B"; A is left out because it is not
  // part of the cycle. A path that is not loading gives just itself.
  auto it = std::find(loading.begin(), loading.end(), path);
  std::string text;
  for (; it != loading.end(); ++it) text += *it + " -> ";
  return text + path;
}

// Searches depth first: the object's own components, then its template, then its own children. An
// authored component is therefore found before one of the same type that the template brings.
ContentFiles::FoundComponent ContentFiles::FindComponent(const Json& object, const std::string& file,
                                                         const std::string& pointer, std::string_view type,
                                                         bool below) {
  struct Walk {
    std::string_view type;
    bool below;
    FoundComponent Find(const Json& o, const std::string& f, const std::string& at, int depth) const {
      // Nesting is bounded as the content reader bounds it, so a cycle of templates ends too.
      if (!o.is_object() || depth > 100) return {};
      if (const auto components = o.find("components"); components != o.end() && components->is_array())
        for (size_t i = 0; i < components->size(); ++i) {
          const Json& c = (*components)[i];
          if (c.is_object() && c.value("type", "") == type) return {&c, f, at + "/components/" + std::to_string(i)};
        }
      if (const auto from = o.find("template");
          from != o.end() && from->is_string() && IsValidPath(from->get<std::string>()))
        if (auto t = Resources::Load<Template>(from->get<std::string>()))
          if (FoundComponent found = Find(t->root(), "resources/" + t->path() + ".json", "/root", depth + 1);
              found.component)
            return found;
      if (!below) return {};
      if (const auto children = o.find("children"); children != o.end() && children->is_array())
        for (size_t i = 0; i < children->size(); ++i)
          if (FoundComponent found = Find((*children)[i], f, at + "/children/" + std::to_string(i), depth + 1);
              found.component)
            return found;
      return {};
    }
  };
  return Walk{type, below}.Find(object, file, pointer, 0);
}

}  // namespace engine
