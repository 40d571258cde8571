/*
 * Tests content by loading it for real and reports what fails as lines of text. Scenes and
 * resources are found by walking their folders, and scenes and templates are built under one
 * scratch object and discarded again. Steps run inside a wrapper that turns an exception into a
 * line, so one broken file does not hide the next. Separately registered checkers sit in a
 * mutex-guarded list and run after the files, since they rely on content that loads. The results
 * are joined with repeated lines removed.
 */
#include "engine/content/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "engine/content/ContentBuilder.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/ContentScene.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneReader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

struct Checker {
  std::string name;
  std::function<void()> check;
};

// The mutex guards both lists: checkers may be added or removed while another thread copies them
// to run.
struct CheckerState {
  std::mutex mutex;
  std::vector<Checker> checkers;
  std::vector<std::string> problems;
};

// The state is created on first use, so a static initialiser in another file can register a
// checker whatever the order of initialisation.
CheckerState& Checkers() {
  static CheckerState state;
  return state;
}

// Runs one step, turning what it throws into one line; the check goes on with the next file.
void Collect(std::vector<std::string>& errors, const std::string& where, const std::function<void()>& step) {
  try {
    step();
  } catch (const ContentError& e) {
    // A ContentError is built with its own file and pointer, so it goes in without the prefix that
    // the other branches need.
    errors.push_back(e.what());
  } catch (const std::exception& e) {
    errors.push_back(where + ": " + e.what());
  } catch (...) {
    errors.push_back(where + ": failed with an unknown error");
  }
}

// Regular files under `dir`, sorted by path, so the report reads the same on every run.
std::vector<fs::path> FilesUnder(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing folder gives an empty list, not an error; the error_code overload keeps the test
  // from throwing.
  if (!fs::is_directory(dir, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The path of a file below `dir` without its extension: "Prefabs/Gun".
std::string PathWithoutExtension(const fs::path& file, const fs::path& dir) {
  // Only the last extension goes: "Prefabs/Gun.v2.json" becomes "Prefabs/Gun.v2". The generic form
  // keeps '/' as the separator on every platform, as resource paths require.
  fs::path rel = file.lexically_relative(dir);
  rel.replace_extension();
  return rel.generic_string();
}

// Keeps the first of equal lines and the order of the rest. The set takes a copy of the line
// before the original is moved to the output.
void RemoveDuplicates(std::vector<std::string>& lines) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (auto& l : lines)
    if (seen.insert(l).second) out.push_back(std::move(l));
  lines = std::move(out);
}

void CheckScenes(std::vector<std::string>& errors, Transform* holder) {
  const fs::path dir = Resources::ScenesDir();
  for (const fs::path& file : FilesUnder(dir)) {
    if (file.extension() != ".json") {
      Log::WarningF("Content check: {} is not a scene file; skipped", ContentFiles::DisplayName(file));
      continue;
    }
    const std::string name = PathWithoutExtension(file, dir);
    Collect(errors, ContentFiles::DisplayName(file), [&] {
      // Reading comes first and does the dry checks; the real build under the holder follows only
      // if that passed. The cast relies on ReadSceneForLoading answering a ContentScene.
      auto prepared = ReadSceneForLoading(name, {});
      static_cast<ContentScene&>(*prepared).Check(holder);
    });
  }
}

void CheckResources(std::vector<std::string>& errors, Transform* holder) {
  const fs::path dir = Resources::ResourcesDir();
  std::map<std::string, fs::path> byPath;
  for (const fs::path& file : FilesUnder(dir)) {
    const std::string display = ContentFiles::DisplayName(file);
    const std::string ext = file.extension().string();
    // JSON has to be let through by name, because the loader table refuses ".json" and so never
    // holds it.
    if (ext != ".json" && !FindAssetLoader(ext)) {
      Log::WarningF("Content check: {} has no loader for its extension; skipped", display);
      continue;
    }
    const std::string path = PathWithoutExtension(file, dir);
    // "Gun.json" and "Gun.png" in one folder both give the path "Gun". The files come sorted, so
    // the first by name keeps the path and the later one is reported and not loaded.
    if (auto [it, fresh] = byPath.emplace(path, file); !fresh) {
      // Load answers only one of them; the other could never be used.
      errors.push_back(ContentError::Format(
          display, "",
          "expected one file per resource path (" + ContentFiles::DisplayName(it->second) + " has the same path)"));
      continue;
    }
    Collect(errors, display, [&] {
      std::shared_ptr<Asset> asset = Resources::Load(path);
      if (!asset) throw ContentError(display, "", "expected a resource that loads by its path \"" + path + "\"");
      // Other assets are done once they load. A template is also built, which exercises its
      // objects and references beyond what reading its JSON does.
      if (auto tmpl = std::dynamic_pointer_cast<Template>(asset)) {
        ContentBuilder builder(ContentBuilder::Mode::Build);
        builder.AddTemplate(tmpl->root(), "resources/" + tmpl->path() + ".json", holder);
        builder.ResolveReferences();
        builder.Discard();
      }
    });
  }
}

}  // namespace

void RegisterContentChecker(std::string name, std::function<void()> check) {
  auto& s = Checkers();
  std::lock_guard lock(s.mutex);
  for (auto& c : s.checkers)
    if (c.name == name) {
      Log::ErrorF("Content check \"{}\" is registered twice; the second is ignored", name);
      // The refusal is stored as well as logged, so that it shows up in the result of
      // RunContentCheckers.
      s.problems.push_back("content check \"" + name + "\": expected one registration, found another (ignored)");
      return;
    }
  s.checkers.push_back({std::move(name), std::move(check)});
}

void RemoveContentChecker(const std::string& name) {
  auto& s = Checkers();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.checkers, [&](const Checker& c) { return c.name == name; });
}

std::vector<std::string> CheckContentFiles() {
  std::vector<std::string> errors;
  for (const std::string& p : Registry::Problems()) errors.push_back("content registry: " + p);
  // Everything is built under this inactive object: no hook runs, and one destroy removes what is left.
  GameObject* holder = GameObject::Create("ContentCheck", nullptr, false);
  // Tells whether the holder still exists after the checks, so the teardown does not touch an
  // object that is already gone.
  Ref<GameObject> alive = holder;
  CheckScenes(errors, holder->transform());
  CheckResources(errors, holder->transform());
  if (alive) {
    if (World::Get().inBatch())
      Object::Destroy(holder);
    else
      World::Get().DestroyNow(holder);
  }
  RemoveDuplicates(errors);
  return errors;
}

std::vector<std::string> RunContentCheckers() {
  std::vector<Checker> checkers;
  std::vector<std::string> errors;
  {
    // The lists are copied so that the checkers run without the lock. The mutex is not recursive,
    // and a checker that registered or removed another would otherwise deadlock.
    auto& s = Checkers();
    std::lock_guard lock(s.mutex);
    checkers = s.checkers;
    errors = s.problems;
  }
  for (const Checker& c : checkers) Collect(errors, "content check \"" + c.name + "\"", c.check);
  RemoveDuplicates(errors);
  return errors;
}

std::vector<std::string> CheckAllContent() {
  std::vector<std::string> errors = CheckContentFiles();
  for (std::string& e : RunContentCheckers()) errors.push_back(std::move(e));
  // Each half has already dropped its own repeats; this pass drops lines found by both, as when a
  // checker loads a file that had already failed.
  RemoveDuplicates(errors);
  return errors;
}

}  // namespace engine
