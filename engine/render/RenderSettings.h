#pragma once
#include <memory>

#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace engine {

// Scene-wide drawing settings: the sky and the ambient light. Every Engine::Init starts from the defaults
// (no sky: cameras that clear to the sky show their background colour).
class RenderSettings {
 public:
  static const std::shared_ptr<Material>& skybox() { return _skybox; }
  static void SetSkybox(std::shared_ptr<Material> material) { _skybox = std::move(material); }
  static Color ambientLight() { return _ambientLight; }
  static void SetAmbientLight(Color c) { _ambientLight = c; }
  static void Reset();

 private:
  static inline std::shared_ptr<Material> _skybox;
  static inline Color _ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
};

}  // namespace engine
