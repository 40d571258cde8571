#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"

// The phase-2 enemy's head: one of three heads, each with its body colour, always turned to face the
// player.
class NewHeadEnemy : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> newHeads;
  std::vector<engine::Ref<engine::MeshRenderer>> newHeadMeshes;
  std::vector<engine::Color> newMeshColor;  // one per head
  engine::Ref<engine::Transform> aimTrans;

  static constexpr int kHeadCount = 3;

  // Shows one of the three heads at random, hides the others and answers that head's colour. With
  // fewer than three heads or colours the content is reported and white is answered.
  engine::Color RandomHead();
  void SetAimTransform(engine::Transform* aim) { aimTrans = aim; }

  // After every other per-frame step, so the head ends the frame facing the aim.
  void LateUpdate() override;
};
