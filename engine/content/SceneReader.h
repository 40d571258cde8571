#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Scene.h"

namespace engine {

// Reads content/scenes/<name>.json for SceneManager (on a worker for background loads): parses and
// checks it, loads the assets it names, and returns what builds the scene on the main thread.
std::unique_ptr<PreparedScene> ReadSceneForLoading(const std::string& name, const std::function<void(float)>& progress);

}  // namespace engine
