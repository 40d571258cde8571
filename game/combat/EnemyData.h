#pragma once
#include <memory>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

// The look shared by the classic enemies: the body colours to draw from and the face textures.
class EnemyData : public engine::Asset {
 public:
  std::vector<engine::Color> _colors;
  // Shown when the figure detaches; entries 0 and 1 are used.
  std::vector<std::shared_ptr<engine::Texture>> DeadFacesList;
  // Faces of a living enemy.
  std::vector<std::shared_ptr<engine::Texture>> NormalFacesList;
};
