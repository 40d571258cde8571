#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"

namespace engine {

// What every visible thing shares: its material slots and whether it draws. Switching `enabled` off
// hides it. The null back end keeps the state; the window back end draws from it.
//
// Materials work as shared and own copies: `sharedMaterials` are the assets as authored, possibly used by
// many renderers; material() hands this renderer its own copy of slot 0 the first time it is asked, so
// changing it (a balloon's colour) touches no other renderer.
class Renderer : public Behaviour {
 public:
  // Authored as "materials": ["Materials/Balloon", ...].
  std::vector<std::shared_ptr<Material>> sharedMaterials;

  std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  // Puts a shared material in slot 0 (made if there are none); the next material() copies it again.
  void SetSharedMaterial(std::shared_ptr<Material> material);

  // This renderer's own copy of slot 0, made on first use (and again after slot 0 was replaced with a
  // shared material). None when the renderer has no material.
  std::shared_ptr<Material> material();
  // Uses `material` in slot 0 as this renderer's own: material() answers it without copying, so changes
  // through it reach whoever else holds it.
  void SetMaterial(std::shared_ptr<Material> material);
  // Own copies of every slot.
  const std::vector<std::shared_ptr<Material>>& materials();

  // Whether a camera would draw it: enabled, on an active object, with a material. The back ends do no
  // visibility culling that game code can see.
  bool isVisible() const;

 protected:
  Renderer() = default;

 private:
  std::shared_ptr<Material> OwnCopy(size_t slot);
  // The copies this renderer made or was given, by slot; a slot whose material differs is shared.
  std::vector<std::shared_ptr<Material>> _own;
};

}  // namespace engine
