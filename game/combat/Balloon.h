#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/BalloonBodyPart.h"

class Enemy;

// The registered name of a body part ("Head", "FootR"), or its number for a value outside the enum.
std::string BalloonBodyPartName(BalloonBodyPart part);

// One balloon of an enemy (or of a boss), tied to a body part. Bullets pop it; its enemy hears of the
// pop on the gameplay bus and reacts. Popping hides it and stops its collisions; the object stays.
class Balloon : public engine::Behaviour {
 public:
  // The visible meshes; the first one's "_BaseColor" is the balloon's colour. A balloon with none is
  // not tracked by its enemy.
  std::vector<engine::Ref<engine::MeshRenderer>> _meshRenderers;
  engine::Ref<Enemy> _enemy;
  bool headBalloon = false;
  bool bodyBalloon = false;
  bool legBalloonLeft = false;
  bool legBalloonRight = false;
  BalloonBodyPart BodyPart = BalloonBodyPart::Head;
  // Set by the pop; never cleared.
  bool isExploded = false;

  // Sets the owner; an empty enemy is logged and leaves the owner unset.
  void Init(Enemy* enemy);
  // Pops the balloon: the pop effect and sound in its colour, meshes hidden, collider off, a body
  // balloon's height lock off. Popping twice does nothing. The two arguments are accepted for the
  // callers that pass them and have no effect.
  void ExplodeAnim(bool isAddForce = false, float waitTime = 0.0f);

  bool GetHeadBalloon() const { return headBalloon; }
  bool GetBodyBalloon() const { return bodyBalloon; }
  // Left or right.
  bool GetLegBalloon() const { return legBalloonLeft || legBalloonRight; }

  // The floor ("Bottom"): a head balloon that lands on it pops as if shot; a balloon entering a
  // "Bottom" trigger takes its whole enemy with it at once.
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;
};
