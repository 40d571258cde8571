/*
 * Turns calls on small handles into settings on pooled records. Make obtains a record from the
 * system and fills in its duration and end value; the factories add what their kind needs, such as
 * an axis, waypoints or wrapped callbacks. Nothing is read from the target here: the system takes
 * start values when the tween first runs. The controls look the record up again on each call, and
 * those that would disturb a sequence's timing or playback are refused for its children.
 */
#include "engine/tween/Tween.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenSystem.h"

namespace engine {
namespace {

// Negative or not-a-number durations and delays count as zero.
float NonNegative(float seconds) { return seconds > 0 ? seconds : 0; }

constexpr const char* kNested = "Tween: a tween inside a sequence is controlled through its sequence";

}  // namespace

// ---- shared controls ----

template <class Self>
TweenData* TweenControl<Self>::data() const {
  // Slot and serial must both match a live record, so a handle left over from a finished tween
  // gets null even after its slot has been reused.
  TweenSystem* system = TweenSystem::Instance();
  return system ? system->Find(_slot, _serial) : nullptr;
}

template <class Self>
bool TweenControl<Self>::isActive() const {
  return data() != nullptr;
}

template <class Self>
bool TweenControl<Self>::isPlaying() const {
  const TweenData* d = data();
  if (!d) return false;
  if (!d->nested) return d->playing;
  // A child's own playing flag is not consulted while it is nested, so the answer comes from the
  // sequence. Instance() cannot be null here, because data() has just found a record through it.
  const TweenData* parent = TweenSystem::Instance()->Find(d->parent, d->parentSerial);
  return parent && parent->playing;
}

template <class Self>
Self TweenControl<Self>::SetDelay(float seconds) {
  if (TweenData* d = data()) {
    if (d->stepped || d->nested) {
      Log::Warning("Tween.SetDelay: the tween has already started or is in a sequence; delay unchanged");
    } else {
      // Both fields matter: delayLeft is what Step counts down, while delay is what Append adds to
      // the start time if the tween goes into a sequence.
      d->delay = NonNegative(seconds);
      d->delayLeft = d->delay;
    }
  }
  return self();
}

template <class Self>
Self TweenControl<Self>::SetLoops(int loops, LoopType type) {
  if (TweenData* d = data()) {
    // Append has already built the child's total duration into the start times of the steps that
    // follow it, so changing its loops now would make it overlap them or leave a gap.
    if (d->nested) {
      Log::Warning("Tween.SetLoops: the tween is in a sequence; loops unchanged");
    } else {
      d->loops = loops < 0 ? -1 : loops == 0 ? 1 : loops;
      d->loopType = type;
    }
  }
  return self();
}

template <class Self>
Self TweenControl<Self>::OnComplete(std::function<void()> callback) {
  // A record holds one completion callback; a second call replaces the first. Unlike the timing
  // controls this is allowed on a nested tween, since it does not affect the layout.
  if (TweenData* d = data()) d->onComplete = std::move(callback);
  return self();
}

template <class Self>
Self TweenControl<Self>::Pause() {
  if (TweenData* d = data()) {
    // Step tests only the sequence's playing flag, so a change to a child's flag would have no
    // effect.
    if (d->nested)
      Log::Warning(kNested);
    else
      d->playing = false;
  }
  return self();
}

template <class Self>
Self TweenControl<Self>::Play() {
  if (TweenData* d = data()) {
    if (d->nested)
      Log::Warning(kNested);
    else
      d->playing = true;
  }
  return self();
}

template <class Self>
void TweenControl<Self>::Kill(bool complete) {
  if (TweenData* d = data()) TweenSystem::Instance()->Kill(*d, complete);
}

// The member templates are defined in this source file and the header declares these
// instantiations extern, so a new handle type needs its own line here or its calls will not link.
template class TweenControl<Tween>;
template class TweenControl<Sequence>;

// ---- tweens ----

Tween Tween::Make(const char* what, TweenKind kind, Object* target, float duration, Vector3 to) {
  TweenSystem* system = TweenSystem::Instance();
  if (!system) {
    Log::ErrorF("Tween.{}: the engine is not initialised", what);
    return {};
  }
  // A Value tween works through its getter and setter and may have no target; the other kinds made
  // here need one to read and write.
  if (!target && kind != TweenKind::Value) {
    Log::ErrorF("Tween.{}: no target", what);
    return {};
  }
  TweenData& d = system->Create(kind, target);
  // A zero duration is valid: the tween applies its end value and completes on its first step past
  // the delay.
  d.duration = NonNegative(duration);
  d.endValue = to;
  return Tween(d.slot, d.serial);
}

Tween Tween::Move(Transform* target, Vector3 to, float duration) {
  return Make("Move", TweenKind::Move, target, duration, to);
}

Tween Tween::LocalMove(Transform* target, Vector3 to, float duration) {
  return Make("LocalMove", TweenKind::LocalMove, target, duration, to);
}

// The destination goes into x whichever axis is animated; Startup and ApplyCycle compute in x and
// use the axis index only to pick the component of the position.
#define DRUMLIN_AXIS_TWEEN(Name, Kind, Axis)                                     \
  Tween Tween::Name(Transform* target, float to, float duration) {               \
    Tween t = Make(#Name, TweenKind::Kind, target, duration, Vector3{to, 0, 0}); \
    if (TweenData* d = t.data()) d->axis = Axis;                                 \
    return t;                                                                    \
  }
DRUMLIN_AXIS_TWEEN(MoveX, MoveAxis, 0)
DRUMLIN_AXIS_TWEEN(MoveY, MoveAxis, 1)
DRUMLIN_AXIS_TWEEN(MoveZ, MoveAxis, 2)
DRUMLIN_AXIS_TWEEN(LocalMoveX, LocalMoveAxis, 0)
DRUMLIN_AXIS_TWEEN(LocalMoveY, LocalMoveAxis, 1)
DRUMLIN_AXIS_TWEEN(LocalMoveZ, LocalMoveAxis, 2)
#undef DRUMLIN_AXIS_TWEEN

Tween Tween::Path(Transform* target, std::span<const Vector3> points, float duration) {
  if (points.empty()) {
    Log::Error("Tween.Path: no points");
    return {};
  }
  Tween t = Make("Path", TweenKind::Path, target, duration, points.back());
  // The span is only a view of the caller's points, and the spline is not built until the tween
  // starts, so the points are copied into the record.
  if (TweenData* d = t.data()) d->waypoints.assign(points.begin(), points.end());
  return t;
}

Tween Tween::Rotate(Transform* target, Vector3 eulerDegrees, float duration, RotateMode mode) {
  Tween t = Make("Rotate", TweenKind::Rotate, target, duration, eulerDegrees);
  if (TweenData* d = t.data()) d->rotateMode = mode;
  return t;
}

Tween Tween::LocalRotate(Transform* target, Vector3 eulerDegrees, float duration, RotateMode mode) {
  Tween t = Make("LocalRotate", TweenKind::LocalRotate, target, duration, eulerDegrees);
  if (TweenData* d = t.data()) d->rotateMode = mode;
  return t;
}

Tween Tween::Scale(Transform* target, Vector3 to, float duration) {
  return Make("Scale", TweenKind::Scale, target, duration, to);
}

Tween Tween::Scale(Transform* target, float uniform, float duration) {
  return Make("Scale", TweenKind::Scale, target, duration, Vector3{uniform, uniform, uniform});
}

Tween Tween::To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
                float duration) {
  // Checked before Make, so a refused call takes no record from the pool.
  if (!getter || !setter) {
    Log::Error("Tween.To: a getter and a setter are needed");
    return {};
  }
  Tween t = Make("To", TweenKind::Value, target, duration, Vector3{to, 0, 0});
  if (TweenData* d = t.data()) {
    // The system handles values as Vector3. A float travels in x with the other components zero,
    // and the setter's wrapper unpacks it again.
    d->getter = [g = std::move(getter)] { return Vector3{g(), 0, 0}; };
    d->setter = [s = std::move(setter)](Vector3 v) { s(v.x); };
  }
  return t;
}

Tween Tween::To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                float duration) {
  if (!getter || !setter) {
    Log::Error("Tween.To: a getter and a setter are needed");
    return {};
  }
  Tween t = Make("To", TweenKind::Value, target, duration, Vector3{to.x, to.y, 0});
  if (TweenData* d = t.data()) {
    d->getter = [g = std::move(getter)] {
      const Vector2 v = g();
      return Vector3{v.x, v.y, 0};
    };
    d->setter = [s = std::move(setter)](Vector3 v) { s(Vector2{v.x, v.y}); };
  }
  return t;
}

Tween Tween::To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                float duration) {
  if (!getter || !setter) {
    Log::Error("Tween.To: a getter and a setter are needed");
    return {};
  }
  Tween t = Make("To", TweenKind::Value, target, duration, to);
  if (TweenData* d = t.data()) {
    d->getter = std::move(getter);
    d->setter = std::move(setter);
  }
  return t;
}

int Tween::Kill(const Object* target, bool complete) {
  TweenSystem* system = TweenSystem::Instance();
  return system ? system->KillTarget(target, complete) : 0;
}

bool Tween::IsTweening(const Object* target) {
  TweenSystem* system = TweenSystem::Instance();
  return system && system->IsTweening(target);
}

Tween Tween::SetEase(Ease ease) {
  // Ease is read each time a value is applied, so a change in mid-run takes effect at the next
  // update and can make the value jump.
  if (TweenData* d = data()) d->ease = ease;
  return *this;
}

}  // namespace engine
