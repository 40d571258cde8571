/*
 * Each getter overwrites one shared member, so a later call changes earlier returned references.
 */
#include "game/core/BaseBehaviour.h"

const engine::Vector2& BaseBehaviour::GetCacheVector2(float x, float y) {
  _cacheVector2 = {x, y};
  return _cacheVector2;
}

const engine::Vector3& BaseBehaviour::GetCacheVector3(float x, float y, float z) {
  _cacheVector3 = {x, y, z};
  return _cacheVector3;
}
