/*
 * Turns resource paths into shared assets, and finds the folder they are read from. A load looks
 * in the cache, picks a file by extension, reads it, runs the value checks registered for its type
 * and then publishes it in the cache. JSON files become templates or instances of registered asset
 * types; other files go to their extension's loader. The root and the cache share one mutex, which
 * is not recursive, so code holding it must not call Root() or Load().
 */
#include "engine/content/Resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

#include "engine/content/ContentBuilder.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/ContentReader.h"
#include "engine/content/Registry.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

struct ResourceState {
  std::mutex mutex;
  fs::path root;
  // Stays false when the search throws, so the next Root() call searches again.
  bool rootSet = false;
  // Keyed by resource path without extension. Each entry holds a share of its asset, so clearing
  // the map leaves assets still in use alive.
  std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
};

// A function-local static is built on first use, so a static initialiser in another file can reach
// it in any order.
ResourceState& State() {
  static ResourceState state;
  return state;
}
// Loaded assets belong to the run (the game writes into some, such as the gun catalogue); the
// content folder to the executable, which may choose it.
StateRegistrar resetCache(StateScope::Run, "Resources cache", [] {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.cache.clear();
});
StateRegistrar resetRoot(StateScope::Host, "Resources content folder", [] {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.root.clear();
  s.rootSet = false;
  // Cached assets came from the old folder, and the same path may name another file under the next
  // root.
  s.cache.clear();
});

// The error_code overloads turn a missing or unreadable folder into false instead of an exception.
bool IsContentFolder(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "scenes", ec) && fs::is_directory(dir / "resources", ec);
}

// The content folder is found from where the executable is, never from where it was built, so an
// install can be moved anywhere: content/ beside it (a portable folder, and the build tree, where
// the build links it to the source's content/), else <prefix>/share/drumlin/content for
// <prefix>/bin/drumlin. DRUMLIN_CONTENT_DIR overrides both.
fs::path FindRoot() {
  constexpr size_t kMaxPathLength = 4096;
  constexpr const char* kShape = "expected a folder holding scenes/ and resources/";
  // Set but empty counts as unset. A value that is set but wrong throws below rather than falling
  // back to the search.
  if (const char* dir = std::getenv("DRUMLIN_CONTENT_DIR"); dir && *dir) {
    const std::string_view text(dir);
    if (text.size() > kMaxPathLength)
      throw ContentError("DRUMLIN_CONTENT_DIR", "",
                         fmt::format("expected a path of at most {} characters", kMaxPathLength));
    if (!IsContentFolder(text)) throw ContentError(fmt::format("DRUMLIN_CONTENT_DIR={}", text), "", kShape);
    return fs::path(text);
  }
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute())
    throw ContentError("content folder", "",
                       fmt::format("{}; the game's own location is unknown (/proc/self/exe: {}), so set "
                                   "DRUMLIN_CONTENT_DIR",
                                   kShape, ec ? ec.message() : exe.string()));
  const fs::path bin = exe.parent_path();
  // For /opt/d/bin/drumlin this tries /opt/d/bin/content, then /opt/d/share/drumlin/content.
  const fs::path candidates[] = {bin / "content", bin.parent_path() / "share" / "drumlin" / "content"};
  std::string looked;
  for (const fs::path& c : candidates) {
    if (IsContentFolder(c)) return c;
    looked += (looked.empty() ? "" : ", ") + c.string();
  }
  throw ContentError("content folder", "",
                     fmt::format("{}; looked in {} (set DRUMLIN_CONTENT_DIR to choose one)", kShape, looked));
}

fs::path Root() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // The search runs under the lock, so concurrent first callers wait for one result.
  if (!s.rootSet) {
    s.root = FindRoot();
    s.rootSet = true;
    Log::InfoF("Content from {}", s.root.string());
  }
  return s.root;
}

constexpr const char* kAssetShape = "an object whose \"type\" names a data asset type or \"Template\"";

std::shared_ptr<Asset> ReadJsonAsset(const fs::path& file, const std::string& display) {
  Json doc = ContentFiles::ReadJson(file, display);
  ContentReader r(display);
  if (!doc.is_object()) r.Fail(kAssetShape);
  auto type = doc.find("type");
  if (type == doc.end()) r.Fail(kAssetShape);
  if (!type->is_string()) {
    // Moves the error pointer to /type. No Pop is needed, as Fail throws.
    r.Push("type");
    r.Fail("the name of a data asset type or \"Template\"");
  }
  const std::string name = type->get<std::string>();
  // Tested before the registry, so a type registered under this name would not be reached from
  // here.
  if (name == "Template") return ReadTemplateAsset(std::move(doc), display);
  const TypeInfo* info = Registry::Find(name);
  if (!info || info->kind != TypeKind::Asset) {
    r.Push("type");
    r.Fail("a registered data asset type or \"Template\" (\"" + name + "\" is " +
           (info ? std::string("a component or record type") : std::string("not registered")) + ")");
  }
  if (!info->createAsset) r.Fail("a data asset type that can be created (\"" + name + "\" has no factory)");
  std::shared_ptr<Asset> asset = info->createAsset();
  // assetTarget converts the Asset base pointer to the registered type's address, which may
  // differ. "type" is skipped because an unknown key fails the read.
  Registry::ReadFields(*info, info->assetTarget ? info->assetTarget(asset.get()) : asset.get(), doc, r, {"type"});
  return asset;
}

// Pops this thread's load in progress on every way out.
class LoadingGuard {
 public:
  explicit LoadingGuard(const std::string& path) { ContentFiles::LoadingOnThisThread().push_back(path); }
  ~LoadingGuard() { ContentFiles::LoadingOnThisThread().pop_back(); }
  // A copy would pop the list twice for one push.
  LoadingGuard(const LoadingGuard&) = delete;
  LoadingGuard& operator=(const LoadingGuard&) = delete;
};

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

void Resources::SetContentRoot(fs::path root) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.root = std::move(root);
  s.rootSet = true;
  s.cache.clear();
}

const fs::path& Resources::ContentRoot() {
  Root();
  return State().root;
}

fs::path Resources::ResourcesDir() { return Root() / "resources"; }
fs::path Resources::ScenesDir() { return Root() / "scenes"; }

// Answers null when no file matches the path; a malformed path, a cycle or bad content throws.
std::shared_ptr<Asset> Resources::Load(const std::string& path) {
  if (!ContentFiles::IsValidPath(path))
    throw ContentError(path, "", "expected a resource path inside resources/ without extension");
  auto& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (auto it = s.cache.find(path); it != s.cache.end()) return it->second;
  }

  // Read outside the lock: a scene read on a worker must not hold up loads on the main thread.
  const fs::path base = ResourcesDir() / path;
  fs::path file = base;
  // Appends, where replace_extension would cut a name at its last dot.
  file += ".json";
  const AssetLoader* loader = nullptr;
  if (!IsFile(file)) {
    file.clear();
    // When several files share the name, the extension registered first wins.
    for (const std::string& ext : AssetLoaderExtensions()) {
      fs::path candidate = base;
      candidate += ext;
      if (IsFile(candidate)) {
        file = candidate;
        loader = FindAssetLoader(ext);
        break;
      }
    }
    // The miss is not cached, so a file added later is found.
    if (file.empty()) return nullptr;
  }

  const std::string display = ContentFiles::DisplayName(file);
  auto& loading = ContentFiles::LoadingOnThisThread();
  // If A loads B and B loads A, the list holds A, B when A comes up again. A is not cached until
  // it is finished, so without this test the loads would recurse without end. The list is per
  // thread, so two threads loading one path are not a cycle.
  if (std::find(loading.begin(), loading.end(), path) != loading.end())
    throw ContentError(display, "", "expected no cycle of resources (" + ContentFiles::CycleText(path) + ")");
  std::shared_ptr<Asset> asset;
  {
    LoadingGuard guard(path);
    asset = loader ? (*loader)(file.string()) : ReadJsonAsset(file, display);
  }
  if (!asset) throw ContentError(display, "", "expected a loadable asset (its loader answered none)");
  // Set before the checks, so they can read the path.
  asset->SetPath(path);
  {
    // The game's rules for the asset (a level record's counts, say) refuse it here, as the content check does.
    ContentReader r(display);
    // typeid on a reference to a polymorphic object gives its dynamic type, which selects the
    // checks. The pointer is passed as Asset because RegisterValueCheck casts it back from that
    // base.
    const Asset& loaded = *asset;
    Registry::RunValueChecks(typeid(loaded), static_cast<const Asset*>(asset.get()), r);
  }

  std::lock_guard lock(s.mutex);
  // Another thread may have loaded it meanwhile; everyone shares the first.
  return s.cache.emplace(path, std::move(asset)).first->second;
}

// An empty folder name means resources/ itself, and a missing folder gives an empty list. One bad
// asset throws out of the whole call.
std::vector<std::shared_ptr<Asset>> Resources::LoadAllIn(const std::string& folder) {
  if (!folder.empty() && !ContentFiles::IsValidPath(folder))
    throw ContentError(folder, "", "expected a folder path inside resources/");
  const fs::path dir = folder.empty() ? ResourcesDir() : ResourcesDir() / folder;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return {};
  const auto extensions = AssetLoaderExtensions();
  // By resource name; a name with both a .json and another file loads once, as Load would.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    // Subfolders are skipped here, so the listing is one level deep.
    if (!entry.is_regular_file(ec)) continue;
    const fs::path& p = entry.path();
    const std::string fileName = p.filename().string();
    if (fileName.empty() || fileName[0] == '.') continue;
    const std::string ext = p.extension().string();
    if (ext == ".json" || std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
      names.insert(p.stem().string());
  }
  std::vector<std::shared_ptr<Asset>> out;
  // With one.json and one.wav in Levels, the set holds "one" and Load("Levels/one") picks the
  // .json. The set is sorted, so results come in name order whatever the directory order.
  for (const std::string& name : names)
    if (auto asset = Load(folder.empty() ? name : folder + "/" + name)) out.push_back(std::move(asset));
  return out;
}

// Assets already handed out stay valid, but the next Load of the same path builds a separate
// instance.
void Resources::ClearCache() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.cache.clear();
}

}  // namespace engine
