/*
 * Keeps the material slots and the list of own copies in step, so that a slot is copied at most
 * once until its material is replaced.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (sharedMaterials.empty())
    sharedMaterials.push_back(std::move(material));
  else
    sharedMaterials[0] = std::move(material);
}

std::shared_ptr<Material> Renderer::OwnCopy(size_t slot) {
  const std::shared_ptr<Material>& current = sharedMaterials[slot];
  if (!current) return nullptr;
  if (_own.size() <= slot) _own.resize(sharedMaterials.size());
  // A match means the slot already holds this renderer's own material; a replaced slot no longer
  // matches and is copied again.
  if (_own[slot] == current) return current;
  auto copy = std::make_shared<Material>(*current);
  copy->SetName(current->name() + " (Instance)");
  copy->SetPath("");
  _own[slot] = copy;
  sharedMaterials[slot] = copy;
  return copy;
}

std::shared_ptr<Material> Renderer::material() { return sharedMaterials.empty() ? nullptr : OwnCopy(0); }

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  SetSharedMaterial(material);
  if (_own.empty()) _own.resize(1);
  // Recording the material as own is what makes OwnCopy return it uncopied.
  _own[0] = std::move(material);
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (size_t i = 0; i < sharedMaterials.size(); ++i) OwnCopy(i);
  return sharedMaterials;
}

bool Renderer::isVisible() const { return isActiveAndEnabled() && sharedMaterial() != nullptr; }

}  // namespace engine
