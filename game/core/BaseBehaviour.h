#pragma once
#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

// Shared base of the pooled components: scratch vectors that a caller can fill and read back without
// making a new value each time.
class BaseBehaviour : public engine::Behaviour {
 public:
  const engine::Vector2& GetCacheVector2(float x, float y);
  const engine::Vector3& GetCacheVector3(float x, float y, float z);

 protected:
  BaseBehaviour() = default;

  engine::Vector2 _cacheVector2;
  engine::Vector3 _cacheVector3;
};
