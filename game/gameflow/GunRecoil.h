#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

// The gun's recoil on every shot: the gun and the hands jump back and their muzzle end kicks up, then
// settle, in about a fifth of a second. Only what is drawn moves: at start the visible parts under the
// gun's turning pivot go under a "Recoil" object of their own, and the muzzle (where bullets leave and
// the gun is aimed from) stays where it is, so a kick never changes a shot.
class GunRecoil : public engine::Behaviour {
 public:
  static inline engine::Ref<GunRecoil> instance;

  float kickBack = 0.07f;                     // how far the gun jumps back, in the rig's own units
  float kickDegrees = 7.0f;                   // how far the muzzle end kicks up
  float kickSeconds = 0.05f;                  // to the top of the kick...
  float settleSeconds = 0.16f;                // ...and back to rest
  engine::Vector3 pivot{0.0f, -0.2f, 0.45f};  // the turn's centre (the hands), in the pivot's space

  // The game controller's hook on every shot it fires (pellets of a spread are one shot).
  static void Kick();

  // 0 at rest, 1 at the top of a kick.
  float amount() const { return _amount; }
  engine::Transform* recoilRoot() const { return _root.Get(); }

  void Start() override;
  void LateUpdate() override;

 private:
  // Puts the visible parts of the gun's pivot under the recoil object, once the rig is there.
  bool Bind();

  engine::Ref<engine::Transform> _root;
  bool _bound = false;
  bool _kicking = false;
  float _time = 0.0f;  // since the last kick
  float _amount = 0.0f;
};
