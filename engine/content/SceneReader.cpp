#include "engine/content/SceneReader.h"

#include "engine/content/ContentFiles.h"
#include "engine/content/ContentScene.h"
#include "engine/content/Resources.h"

namespace engine {
namespace {
// Every Engine::Init loads scenes through this reader.
const bool kDefaultReaderSet = (SceneManager::SetDefaultReader(&ReadSceneForLoading), true);
}  // namespace

std::unique_ptr<PreparedScene> ReadSceneForLoading(const std::string& name,
                                                   const std::function<void(float)>& progress) {
  auto report = [&progress](float p) {
    if (progress) progress(p);
  };
  report(0.0f);
  if (!ContentFiles::IsValidPath(name))
    throw ContentError(name, "", "expected a scene name: a path inside scenes/ without extension");
  const std::filesystem::path file = Resources::ScenesDir() / (name + ".json");
  const std::string display = ContentFiles::DisplayName(file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw ContentError(display, "", "expected a scene file (" + file.generic_string() + " does not exist)");
  Json doc = ContentFiles::ReadJson(file, display);
  report(0.1f);
  // The whole check runs here, on the reading thread, so that building on the main thread only fails on
  // what needs the live objects (a referenced object without the referenced component).
  ContentBuilder::AssetMap assets;
  ContentBuilder check(ContentBuilder::Mode::DryRead, &assets);
  check.AddScene(doc, display, nullptr, [&report](float f) { report(0.1f + 0.85f * f); });
  check.ResolveReferences();
  report(1.0f);
  return std::make_unique<ContentScene>(display, std::move(doc), std::move(assets));
}

}  // namespace engine
