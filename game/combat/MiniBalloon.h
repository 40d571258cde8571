#pragma once
#include <vector>
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"

// One small balloon of a new boss. A bullet pops it; every pop tells the boss, which loses health for
// it. A heart balloon also pops its group: the direct children of the first child of `partParent`,
// one after the other. The main heart announces the boss's destruction. A popped balloon stays in the
// figure, hidden, with its collider and this component off.
class MiniBalloon : public engine::Behaviour {
 public:
  static constexpr float kGroupPause = 0.01f;  // between two pops of a heart's group

  // The shader property id of "_BaseColor", looked up once.
  static int BaseColorId();

  // --- Authored -------------------------------------------------------------------------------
  engine::Ref<engine::Transform> partParent;  // a heart balloon's group: its first child holds the group
  bool heartBalloon = false;
  bool mainHeartBalloon = false;

  // --- Found at creation ----------------------------------------------------------------------
  // The balloon's own skinned mesh; a plain mesh renderer where the balloon has no skinned mesh.
  // Looked up on the balloon's object, then under it.
  engine::Ref<engine::Renderer> skinnedMeshRenderer;
  engine::Ref<engine::Collider> _sphereColl;

  // --- State ----------------------------------------------------------------------------------
  bool isExploded = false;             // never cleared
  engine::Color effColor{0, 0, 0, 0};  // the pop's colour, from the mesh at start

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // Pops the balloon: the pop effect at the collider's centre, mesh hidden, collider off, the boss
  // told, the component off. Popping twice does nothing.
  void ExplodeAnim();

 private:
  engine::Coroutine GroupExplode();
  // The heart's group, kept by reference while it pops; room made at start, not in the fight.
  std::vector<engine::Ref<MiniBalloon>> _group;
};
