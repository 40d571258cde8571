#pragma once
#include <string>

#include "engine/content/ContentBuilder.h"
#include "engine/core/Scene.h"

namespace engine {

// A scene file read and checked (on any thread), with the assets it names already loaded; builds the
// scene on the main thread.
class ContentScene final : public PreparedScene {
 public:
  ContentScene(std::string file, Json doc, ContentBuilder::AssetMap assets);

  const std::string& file() const { return _file; }
  // Creates the objects in `scene`, which must be the active scene (SceneManager makes it so), in one
  // creation batch.
  void Build(Scene& scene) override;
  // Builds the objects under `holder` with no hook run, resolves every reference, and destroys them again.
  void Check(Transform* holder);

 private:
  std::string _file;
  Json _doc;
  ContentBuilder::AssetMap _assets;
};

}  // namespace engine
