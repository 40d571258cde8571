#include "engine/content/ContentScene.h"

#include <stdexcept>

namespace engine {

ContentScene::ContentScene(std::string file, Json doc, ContentBuilder::AssetMap assets)
    : _file(std::move(file)), _doc(std::move(doc)), _assets(std::move(assets)) {}

void ContentScene::Build(Scene& scene) {
  // Root objects are created in the active scene; building into another one would misplace them.
  if (SceneManager::GetActiveScene() != &scene)
    throw std::logic_error("ContentScene::Build: \"" + scene.name() + "\" is not the active scene");
  ContentBuilder builder(ContentBuilder::Mode::Build, &_assets);
  builder.AddScene(_doc, _file, nullptr);
  builder.ResolveReferences();
  builder.Activate();
}

void ContentScene::Check(Transform* holder) {
  ContentBuilder builder(ContentBuilder::Mode::Build, &_assets);
  builder.AddScene(_doc, _file, holder);
  builder.ResolveReferences();
  builder.Discard();
}

}  // namespace engine
