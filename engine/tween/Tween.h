#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "engine/math/Math.h"
#include "engine/tween/TweenControl.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

class Object;
class Transform;
class Sequence;
enum class TweenKind : uint8_t;

// Tweens: values that move to a target over time, advanced once per frame in game time (scaled by
// Time::timeScale), after routines and before the late per-frame hooks.
//
//   Tween::Move(body, {0, 12, 0}, 2.5f).SetEase(Ease::OutSine).OnComplete([this] { Land(); });
//   Tween::LocalRotate(rotor, {0, 0, 360}, 7, RotateMode::FastBeyond360).SetLoops(-1, LoopType::Incremental);
//   Tween::Path(spine, waypoints, 4);            // Catmull-Rom through the points, constant speed
//   Tween::To(panel, [panel] { return panel->anchoredPosition.y; },
//             [panel](float y) { panel->anchoredPosition.y = y; }, 400, 0.7f);
//   Tween::Kill(transform);                      // everything animating that transform
//
// A tween plays at once (Pause() it to hold it) and takes its start value when it first runs,
// after its delay, so a tween made now starts from wherever the target is then. The default
// ease is OutQuad. The target is held weakly: once it is destroyed the tween is killed quietly
// (no completion), and callbacks given to To() run only while their target lives. A tween keeps
// running while its target's object is inactive; pause it when hiding the object if that matters.
// Main thread only. Made before the engine is initialised, or with a missing target, a tween is
// an empty handle and an error is logged.
class Tween : public TweenControl<Tween> {
 public:
  Tween() = default;

  // World position.
  static Tween Move(Transform* target, Vector3 to, float duration);
  static Tween MoveX(Transform* target, float to, float duration);
  static Tween MoveY(Transform* target, float to, float duration);
  static Tween MoveZ(Transform* target, float to, float duration);
  // Local position.
  static Tween LocalMove(Transform* target, Vector3 to, float duration);
  static Tween LocalMoveX(Transform* target, float to, float duration);
  static Tween LocalMoveY(Transform* target, float to, float duration);
  static Tween LocalMoveZ(Transform* target, float to, float duration);
  // World position along a Catmull-Rom spline from the target's position through `points` (world
  // space), sampled at 10 points per segment and travelled at constant speed; ends on the last point.
  static Tween Path(Transform* target, std::span<const Vector3> points, float duration);
  // Rotation to Euler angles in degrees (world or local).
  static Tween Rotate(Transform* target, Vector3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
  static Tween LocalRotate(Transform* target, Vector3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
  // Local scale.
  static Tween Scale(Transform* target, Vector3 to, float duration);
  static Tween Scale(Transform* target, float uniform, float duration);
  // Any value through a getter (read once, when the tween starts) and a setter (every frame).
  // `target` (may be nullptr) is the object the value belongs to: the tween dies with it and is
  // found by Kill(target).
  static Tween To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
                  float duration);
  static Tween To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                  float duration);
  static Tween To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                  float duration);

  // Kills every tween on `target` (a transform, another tween target, or a game object for the
  // tweens on its components), including sequences that animate it. Answers how many were killed.
  static int Kill(const Object* target, bool complete = false);
  using TweenControl<Tween>::Kill;
  static bool IsTweening(const Object* target);

  Tween SetEase(Ease ease);

 private:
  friend class Sequence;
  friend class TweenControl<Tween>;
  using TweenControl<Tween>::TweenControl;
  static Tween Make(const char* what, TweenKind kind, Object* target, float duration, Vector3 to);
};

}  // namespace engine
