/*
 * Checks, as a registered content check, that the chain of files needed to start the game is
 * whole. CheckAll follows the order of loading: the boot scene, its LoadingGame, the main scene
 * that component names, the Manager in it, and then two templates. Each step relies on the one
 * before, and the first failure throws a ContentError naming the file, so later problems show only
 * once earlier ones are gone.
 */
#include "game/gameflow/GameStartChecker.h"

#include <fmt/format.h>

#include <system_error>

#include "engine/content/ContentCheck.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/BulletManager.h"

namespace {

engine::Registrar reg([] { engine::RegisterContentChecker("game start", [] { GameStartChecker::CheckAll(); }); });

using engine::ContentFiles;
using engine::Json;

// The name used in error messages, such as "scenes/Drumlin.json"; the path on disk is built
// separately from ScenesDir().
std::string SceneFile(const std::string& name) { return "scenes/" + name + ".json"; }

// A scene's document, or the error naming it and who needs it.
Json ReadScene(const std::string& name, const std::string& neededBy) {
  const std::string file = SceneFile(name);
  std::error_code ec;
  // The name is validated before it becomes part of a path. The error_code overload makes a file
  // system failure count as "no such file", so it also ends in a ContentError and not in a
  // filesystem exception.
  if (!ContentFiles::IsValidPath(name) ||
      !std::filesystem::is_regular_file(engine::Resources::ScenesDir() / (name + ".json"), ec))
    throw engine::ContentError(file, "", fmt::format("expected the scene \"{}\" ({})", name, neededBy));
  return ContentFiles::ReadJson(engine::Resources::ScenesDir() / (name + ".json"), file);
}

// The first component of `type` in a scene, searching its objects in order.
ContentFiles::FoundComponent FindInScene(const Json& scene, const std::string& file, const char* type) {
  // A scene whose "objects" is absent or not an array gives an empty result, and the caller
  // reports the missing component.
  if (const auto objects = scene.find("objects"); objects != scene.end() && objects->is_array())
    for (size_t i = 0; i < objects->size(); ++i)
      if (auto found = ContentFiles::FindComponent((*objects)[i], file, "/objects/" + std::to_string(i), type, true);
          found.component)
        return found;
  return {};
}

// A template the game loads by path, with the component the game uses on its root.
void RequireTemplate(const char* path, const char* component, const char* neededBy) {
  const std::string file = std::string("resources/") + path + ".json";
  auto t = engine::Resources::Load<engine::Template>(path);
  if (!t) throw engine::ContentError(file, "", fmt::format("expected the template \"{}\" ({})", path, neededBy));
  // A null `component` asks only that the template loads.
  if (component && !ContentFiles::FindComponent(t->root(), file, "/root", component, false).component)
    throw engine::ContentError(file, "/root/components", fmt::format("expected a {} component on the root", component));
}

}  // namespace

void GameStartChecker::CheckAll() {
  const std::string boot = kBootScene;
  const Json loading = ReadScene(boot, "the boot scene, which the game loads first");
  const auto loader = FindInScene(loading, SceneFile(boot), "LoadingGame");
  if (!loader.component)
    throw engine::ContentError(SceneFile(boot), "",
                               "expected an object with a LoadingGame, which loads the main scene");
  // Without the field the loader's own default stands.
  std::string main = "Drumlin";
  // A sceneMain that is absent or not a string leaves "Drumlin" in place, and that scene is then
  // the one checked.
  if (const auto field = loader.component->find("sceneMain"); field != loader.component->end() && field->is_string())
    main = field->get<std::string>();
  // The message carries the file and pointer of the loader, so a wrong scene name can be traced to
  // the field that holds it.
  const Json game =
      ReadScene(main, fmt::format("the main scene, which {} at {}/sceneMain loads", loader.file, loader.pointer));
  if (!FindInScene(game, SceneFile(main), "Manager").component)
    throw engine::ContentError(SceneFile(main), "", "expected an object with a Manager, the game controller");
  RequireTemplate(BulletManager::kBulletPath, "Bullet", "every shot fires one");
  RequireTemplate(BalloonEffectManager::kEffectPath, "BalloonFX", "every balloon that pops shows one");
}
