#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/combat/Balloon.h"
#include "game/combat/BalloonPart.h"
#include "game/combat/EnemyData.h"
#include "game/core/BalloonBodyPart.h"
#include "game/core/EventDispatcher.h"

class Box_Player;
class FixedPosition;
class NewHeadEnemy;
class PathData;

// A jointed figure hanging from balloons, one per body part. It hears every pop on the gameplay bus and
// reacts to its own: a body or leg pop starts a chain that pops the related balloons 0.05 s apart, a
// figure left with only its head balloon is released and floats away, and the last pop removes the
// enemy root 0.5 s later. The enemy chosen by the level walks toward the player's box.
//
// The component sits on the figure object, whose parent is the spawned enemy instance (the enemy
// root). The figure's rigid bodies and the balloons hang under the body spine.
class Enemy : public engine::Behaviour {
 public:
  enum class HeadType : int { dua_hau = 0, hoa = 1, mu_01 = 2, mu_02 = 3, pharaon = 4, tai_tho = 5 };
  enum class CurrentState : int { Idle = 0, Walking = 1 };

  // --- Authored -------------------------------------------------------------------------------
  std::shared_ptr<EnemyData> _data;
  float _moveSpeed = 0.15f;
  engine::Ref<engine::Rigidbody> _bodySpine;  // carries the figure's ConfigurableJoint
  engine::Ref<engine::Rigidbody> _head;
  engine::Ref<engine::Rigidbody> _spine02;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::MeshRenderer> _faceMeshRenderer;
  bool tallEnemy = false;
  engine::Ref<FixedPosition> _fixedPosition;
  engine::Ref<engine::Collider> helperCollider;
  engine::Ref<Balloon> _balloonHead;
  // The selectable heads: one per HeadType for a classic enemy, the controller's meshes in phase 2.
  std::vector<engine::Ref<engine::MeshRenderer>> list_faces;
  bool _newEnemyPhase2 = false;
  engine::Ref<NewHeadEnemy> _headController;

  // --- State ----------------------------------------------------------------------------------
  BalloonPart _balloonPart;
  // Balloons not yet popped, in hierarchy order: those of the map only.
  std::vector<engine::Ref<Balloon>> _balloonBodys;
  engine::Ref<engine::Transform> AimTransform;
  bool headDetach = false;
  CurrentState _cur_state = CurrentState::Idle;
  std::vector<std::shared_ptr<engine::Texture>> list_face_texture;
  bool _pause = false;
  engine::Ref<Box_Player> _boxplayer;
  bool isDetached = false;

  // The shader property id of "_BaseColor", looked up once.
  static int BaseColorId();

  // --- Engine hooks ---------------------------------------------------------------------------
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  // The enemy's own object entering a "Bottom" trigger: the enemy root goes 0.5 s later.
  void OnTriggerEnter(engine::Collider* other) override;

  // --- Called by the level --------------------------------------------------------------------
  // Once, right after the spawner made the enemy.
  void Init();
  // The enemy nearest the camera walks toward the player's box.
  void MoveState();

  // --- Balloons and the destruction sequences -------------------------------------------------
  // The balloonExplode handler: `id` is the popped balloon's object id, `part` its body part.
  virtual void BalloonExplodeCallback(int id, BalloonBodyPart part);
  // Dies when no balloon is left; detaches when only the head balloon is.
  void NewCheckDie();
  // Pops one part's balloon on behalf of a sequence (no bus event, so no further sequence).
  void DestroyOtherPart(BalloonBodyPart part);
  void DestroyBodyAnim();
  engine::Coroutine DestroyAllBodyBalloon();
  engine::Coroutine DestroyLegAnim();

  // --- Floating away --------------------------------------------------------------------------
  void DetachHead();
  // Flight pattern `rand`: 2 the curve, 1 the zigzag, anything else straight up. Each one moves the
  // body spine, so the figure and the head balloon it still hangs from float away together.
  void DetachAnim(int rand);
  // DetachAnim with a random pattern; for animation events of a template.
  void StartDetach();
  engine::Coroutine FlyCurver();
  engine::Coroutine FlyZigzag();
  // Pattern 0: the figure rises to a random world height, x and z kept, easing out.
  void FlyStraightUp();
  // Puts the path under the figure and rebuilds its waypoints there.
  void SetPathPosition(PathData* path);

  // The Pause handler (a boxed bool): a walking enemy freezes or walks on; an idle one ignores it.
  void PauseEnemy(const EventParam& param);

  // The spawned enemy instance this figure sits on (its own object when it has no parent).
  engine::GameObject* EnemyRoot() const;

  // Timing and strengths of the sequences.
  static constexpr float kDieDelay = 0.5f;
  static constexpr float kChainInterval = 0.05f;
  static constexpr float kUpwardForce = 50.0f;
  static constexpr float kCurveSeconds = 4.0f;
  static constexpr float kZigzagStepSeconds = 0.3f;
  static constexpr float kFlightEndWait = 5.0f;
  static constexpr float kFlyHeightMin = 7.0f;  // straight up: world height and seconds
  static constexpr float kFlyHeightMax = 15.0f;
  static constexpr float kFlyTimeMin = 2.0f;
  static constexpr float kFlyTimeMax = 3.5f;
  static constexpr int kFlightPatterns = 3;

 private:
  void RandomFace();
  void RandomColor();
  void NewEnemyHead();
  void SetPartsColor(engine::Color color);
  void RegisterBalloons();
  void ShowFaceTexture(int propertyId, const std::vector<std::shared_ptr<engine::Texture>>& faces, int index);
  bool Tracks(const Balloon* balloon) const;
  void Untrack(const Balloon* balloon);
  void PushSpineUp();
  void Run(engine::Coroutine routine);

  bool _subscribed = false;
  bool _pauseListening = false;
  bool _killRaised = false;
};
