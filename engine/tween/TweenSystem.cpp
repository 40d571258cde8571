/*
 * Owns the tween records and moves them forward once per frame. Advance steps the active list; a
 * plain tween takes its start values on its first step and then has its value computed from
 * elapsed time, while a sequence walks its items and drives its children directly. Values are
 * derived from the stored start rather than accumulated, so frame length does not cause drift.
 * Finishing or killing only sets flags; Compact releases the records at the end of the step, which
 * keeps references valid while callbacks create or kill tweens. Slots are reused, and serials tell
 * their successive occupants apart.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

SystemRegistrar gRegistrar(200, [] { return std::unique_ptr<FrameSystem>(new TweenSystem); });

// A step longer than this many sequence cycles skips the cycles in between (a sequence of a few
// milliseconds after a long stall), so one frame stays bounded.
constexpr double kMaxCyclesPerStep = 1000;

// q and -q are the same rotation, so a negative dot means the other sign is nearer and b is
// flipped to go the short way. For nearly equal inputs sin(theta) approaches zero, so the plain
// linear weights are kept instead of dividing by it; normalizing restores unit length.
Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - t;
  float wb = t;
  if (dot < 0.9995f) {
    const float theta = std::acos(std::min(dot, 1.0f));
    const float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

float GetAxis(Vector3 v, uint8_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void SetAxis(Vector3& v, uint8_t axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }

// start + change * k for one Euler angle, kept within a turn so long incremental spins stay precise.
float Angle(float start, float change, double k) { return static_cast<float>(std::fmod(start + change * k, 360.0)); }

// Guards the static_cast to Transform in Startup and ApplyCycle. A new kind counts as a transform
// kind unless it is excluded here.
bool IsTransformKind(TweenKind kind) { return kind != TweenKind::Value && kind != TweenKind::Sequence; }

}  // namespace

TweenSystem::TweenSystem() {
  _instance = this;
  _active.reserve(kInitialSlots);
  // Records made up front, so the first busy moments of play (a level's entrance, a boss's spins) take
  // from the pool instead of building records mid-frame. Taken from the back: slot 0 first.
  _slots.reserve(kInitialSlots);
  _free.reserve(kInitialSlots);
  for (uint32_t i = 0; i < kInitialSlots; ++i) _slots.push_back(std::make_unique<TweenData>());
  for (uint32_t i = kInitialSlots; i-- > 0;) _free.push_back(i);
}

TweenSystem::~TweenSystem() {
  // If a newer system has already taken over _instance, destroying this one must not clear it.
  if (_instance == this) _instance = nullptr;
}

void TweenSystem::AfterRoutines() { Advance(Time::deltaTime()); }

void TweenSystem::Advance(double dt) {
  // Tweens made during this step start next frame.
  const size_t count = _active.size();
  for (size_t i = 0; i < count; ++i) {
    // Copied because a callback may create a tween and reallocate _active. The record reference
    // survives that, as each record is held by its own unique_ptr.
    const Entry e = _active[i];
    TweenData& d = At(e.slot);
    if (!d.inUse || d.serial != e.serial || d.killed || d.nested) continue;
    Step(d, dt);
  }
  Compact();
}

TweenData& TweenSystem::Create(TweenKind kind, Object* target) {
  uint32_t slot;
  if (!_free.empty()) {
    slot = _free.back();
    _free.pop_back();
  } else {
    slot = static_cast<uint32_t>(_slots.size());
    _slots.push_back(std::make_unique<TweenData>());
  }
  TweenData& d = At(slot);
  d.slot = slot;
  // A fresh serial makes handles to the slot's previous occupant stop matching. The fields below
  // are reset here, while items, callbacks, waypoints and the path are emptied in Release; a new
  // field in TweenData needs a reset in one of the two places.
  d.serial = ++_lastSerial;
  d.inUse = true;
  d.killed = false;
  d.playing = true;
  d.started = false;
  d.stepped = false;
  d.nested = false;
  d.doneInCycle = false;
  d.atCycleStart = false;
  d.kind = kind;
  d.axis = 0;
  d.rotateMode = RotateMode::Fast;
  d.ease = Ease::OutQuad;
  d.loopType = LoopType::Restart;
  d.loops = 1;
  d.duration = 0;
  d.delay = 0;
  d.delayLeft = 0;
  d.elapsed = 0;
  d.parent = 0;
  d.parentSerial = 0;
  d.target = target;
  d.hasTarget = target != nullptr;
  d.endValue = d.startValue = d.change = Vector3{};
  d.startRotation = d.endRotation = Quaternion::Identity();
  d.turnAxis = Vector3::Up();
  d.turnDegrees = 0;
  d.sequenceDuration = 0;
  _active.push_back({slot, d.serial});
  return d;
}

TweenData* TweenSystem::Find(uint32_t slot, uint64_t serial) const {
  if (serial == 0 || slot >= _slots.size()) return nullptr;
  TweenData& d = At(slot);
  return d.inUse && !d.killed && d.serial == serial ? &d : nullptr;
}

bool TweenSystem::TargetsAlive(const TweenData& d) const {
  // hasTarget separates a tween made without a target from one whose target has since been
  // destroyed; both have a null reference. For a sequence, one lost child target is enough to end
  // the whole.
  if (d.hasTarget && !d.target) return false;
  if (d.kind == TweenKind::Sequence)
    for (const SequenceItem& item : d.items) {
      if (item.callback) continue;
      const TweenData& child = At(item.slot);
      if (child.hasTarget && !child.target) return false;
    }
  return true;
}

bool TweenSystem::Targets(const TweenData& d, const Object* target) const {
  // Matches the target itself or, when the target is a component, the game object that holds it.
  auto on = [target](const TweenData& t) {
    Object* o = t.hasTarget ? t.target.Get() : nullptr;
    if (!o) return false;
    if (o == target) return true;
    auto* c = dynamic_cast<Component*>(o);
    return c && static_cast<const Object*>(c->gameObject()) == target;
  };
  if (on(d)) return true;
  if (d.kind == TweenKind::Sequence)
    for (const SequenceItem& item : d.items)
      if (!item.callback && on(At(item.slot))) return true;
  return false;
}

void TweenSystem::Step(TweenData& d, double dt) {
  // Tested before the playing flag, so a paused tween also goes away with its target.
  if (!TargetsAlive(d)) {
    MarkKilled(d);  // quietly: no completion
    return;
  }
  if (!d.playing) return;
  // Set only past the pause check, so a sequence paused from the start can still be extended. It
  // is set during the delay too, which closes Append and SetDelay from then on.
  d.stepped = true;
  if (d.delayLeft > 0) {
    // With 0.010 s of delay left and a 0.016 s frame, delayLeft becomes -0.006 and the tween
    // advances by 0.006 s in this same frame.
    d.delayLeft -= dt;
    if (d.delayLeft > 0) return;
    dt = -d.delayLeft;  // the part of the frame past the delay counts
    d.delayLeft = 0;
  }
  if (d.kind == TweenKind::Sequence)
    StepSequence(d, dt);
  else
    StepTweener(d, dt);
}

void TweenSystem::StepTweener(TweenData& d, double dt) {
  if (!d.started && !Startup(d)) {
    MarkKilled(d);
    return;
  }
  const double total = d.totalDuration();
  d.elapsed += dt;
  // An endless tween has an infinite total and never gets here as done. A zero total is done on
  // the first step, with the end value applied before completion runs.
  const bool done = d.elapsed >= total;
  if (done) d.elapsed = total;
  ApplyAt(d, d.elapsed, 0);
  if (done) Finish(d);
}

void TweenSystem::StepSequence(TweenData& seq, double dt) {
  if (!seq.started) {
    seq.started = true;
    seq.atCycleStart = true;
  }
  const double total = seq.totalDuration();
  const double from = seq.elapsed;
  double to = from + dt;
  const bool done = to >= total;
  if (done) to = total;
  // Stored before the items run, so a callback that completes the sequence continues from the new
  // position and does not replay this step.
  seq.elapsed = to;
  GotoSequence(seq, from, to);
  if (done && !seq.killed) Finish(seq);
}

bool TweenSystem::Startup(TweenData& d) {
  Transform* tr = IsTransformKind(d.kind) ? static_cast<Transform*>(d.target.Get()) : nullptr;
  if (IsTransformKind(d.kind) && !tr) return false;
  switch (d.kind) {
    case TweenKind::Move: d.startValue = tr->position(); break;
    case TweenKind::LocalMove: d.startValue = tr->localPosition(); break;
    // Axis kinds keep their single value in x, matching the x of endValue where the factories put
    // the destination.
    case TweenKind::MoveAxis: d.startValue.x = GetAxis(tr->position(), d.axis); break;
    case TweenKind::LocalMoveAxis: d.startValue.x = GetAxis(tr->localPosition(), d.axis); break;
    case TweenKind::Rotate:
    case TweenKind::LocalRotate: {
      const Quaternion q = (d.kind == TweenKind::Rotate ? tr->rotation() : tr->localRotation()).Normalized();
      // Works on Euler angles so that the difference is not wrapped: from 0 to 360 is a change of
      // 360 degrees, whereas the two orientations are equal as quaternions.
      if (d.rotateMode == RotateMode::FastBeyond360) {
        d.startValue = q.EulerAngles();
        break;
      }
      d.startRotation = q;
      d.endRotation = Quaternion::Euler(d.endValue).Normalized();
      // The turn from start to end, for incremental cycles: the shortest way round.
      Quaternion turn = d.endRotation * q.Inverse();
      if (turn.w < 0) turn = {-turn.x, -turn.y, -turn.z, -turn.w};
      // A unit quaternion holds cos(half) in w and axis * sin(half) in xyz. For 90 degrees about
      // y, w is about 0.707, half is 45 degrees, and dividing by s gives the axis (0, 1, 0). When
      // s is near zero there is no turn and no usable axis, so the turn is recorded as 0.
      const float half = std::acos(std::clamp(turn.w, -1.0f, 1.0f));
      const float s = std::sin(half);
      d.turnDegrees = s > 1e-6f ? 2 * half * kRad2Deg : 0;
      d.turnAxis = s > 1e-6f ? Vector3{turn.x / s, turn.y / s, turn.z / s} : Vector3::Up();
      break;
    }
    case TweenKind::Scale: d.startValue = tr->localScale(); break;
    case TweenKind::Path: d.path.Build(tr->position(), d.waypoints); break;
    case TweenKind::Value:
      if (!d.getter || !d.setter) return false;
      d.startValue = d.getter();
      break;
    case TweenKind::Sequence: break;
  }
  d.change = d.endValue - d.startValue;
  d.started = true;
  return true;
}

void TweenSystem::ApplyAt(TweenData& d, double time, double extraCycles) {
  const double cycleLength = d.duration;
  if (cycleLength <= 0) {
    ApplyCycle(d, 0, 1.0f, extraCycles);
    return;
  }
  // Without this case the exact end would read as the start of a cycle that does not exist. With a
  // duration of 2 and 3 loops, time 5 gives cycle 2 at fraction 0.5, and time 6 gives cycle 2 at
  // fraction 1 rather than cycle 3 at 0.
  if (time >= d.totalDuration()) {
    ApplyCycle(d, d.loops - 1, 1.0f, extraCycles);
    return;
  }
  const double cycle = std::floor(time / cycleLength);
  const float fraction = std::clamp(static_cast<float>((time - cycle * cycleLength) / cycleLength), 0.0f, 1.0f);
  ApplyCycle(d, cycle, fraction, extraCycles);
}

void TweenSystem::ApplyCycle(TweenData& d, double cycle, float fraction, double extraCycles) {
  const float e = EaseValue(d.ease, fraction);
  // Whole cycles already travelled: the tween's own when it is incremental, plus those passed on
  // by an incremental sequence. With start 0, change 10, two whole cycles and an eased fraction of
  // 0.5, k is 2.5 and the value 25.
  const double whole = (d.loopType == LoopType::Incremental ? cycle : 0) + extraCycles;
  const double k = e + whole;
  const float kf = static_cast<float>(k);
  Transform* tr = IsTransformKind(d.kind) ? static_cast<Transform*>(d.target.Get()) : nullptr;
  if (IsTransformKind(d.kind) && !tr) return;
  switch (d.kind) {
    case TweenKind::Move: tr->SetPosition(d.startValue + d.change * kf); break;
    case TweenKind::LocalMove: tr->SetLocalPosition(d.startValue + d.change * kf); break;
    case TweenKind::MoveAxis: {
      // The position is read afresh so that the other two axes keep whatever has moved them,
      // including tweens on those axes.
      Vector3 p = tr->position();
      SetAxis(p, d.axis, d.startValue.x + d.change.x * kf);
      tr->SetPosition(p);
      break;
    }
    case TweenKind::LocalMoveAxis: {
      Vector3 p = tr->localPosition();
      SetAxis(p, d.axis, d.startValue.x + d.change.x * kf);
      tr->SetLocalPosition(p);
      break;
    }
    case TweenKind::Rotate:
    case TweenKind::LocalRotate: {
      Quaternion q;
      if (d.rotateMode == RotateMode::FastBeyond360) {
        q = Quaternion::Euler(Angle(d.startValue.x, d.change.x, k), Angle(d.startValue.y, d.change.y, k),
                              Angle(d.startValue.z, d.change.z, k));
      } else {
        // The interpolation covers one cycle; completed cycles are added as a turn in front of it.
        // A 90 degree turn after 5 whole cycles is 450 degrees, which fmod reduces to 90.
        q = Slerp(d.startRotation, d.endRotation, e);
        if (whole != 0 && d.turnDegrees != 0)
          q = Quaternion::AngleAxis(static_cast<float>(std::fmod(d.turnDegrees * whole, 360.0)), d.turnAxis) * q;
      }
      if (d.kind == TweenKind::Rotate)
        tr->SetRotation(q);
      else
        tr->SetLocalRotation(q);
      break;
    }
    case TweenKind::Scale: tr->SetLocalScale(d.startValue + d.change * kf); break;
    case TweenKind::Path: {
      Vector3 p = d.path.PointAt(e * d.path.length());
      // Each completed incremental cycle shifts the path by its start-to-end offset, so the next
      // one begins where the last ended.
      if (whole != 0) p += (d.path.end() - d.path.start()) * static_cast<float>(whole);
      tr->SetPosition(p);
      break;
    }
    case TweenKind::Value: d.setter(d.startValue + d.change * kf); break;
    case TweenKind::Sequence: break;
  }
}

// Splits a span of sequence time at cycle boundaries. For an endless sequence of length 1, going
// from 0.9 to 2.3 runs 0.9 to 1 in cycle 0, 0 to 1 in cycle 1 and 0 to 0.3 in cycle 2, closing
// each finished cycle before the next opens. At the very end the last cycle is kept instead of
// rounding up to a new one.
void TweenSystem::GotoSequence(TweenData& seq, double from, double to) {
  const double length = seq.sequenceDuration;
  if (length <= 0 || !std::isfinite(length)) {
    ForwardSequence(seq, from, to, 0);
    return;
  }
  const double total = seq.totalDuration();
  auto cycleOf = [&](double t) { return t >= total ? static_cast<double>(seq.loops - 1) : std::floor(t / length); };
  double cycle = cycleOf(from);
  const double last = cycleOf(to);
  double local = std::max(0.0, from - cycle * length);
  // Finishes the current cycle, then jumps to the one before the last, so the loop below plays
  // that cycle in full. Callbacks in the skipped cycles do not run, but incremental positions stay
  // right because they are computed from the cycle number.
  if (last - cycle > kMaxCyclesPerStep) {
    ForwardSequence(seq, local, length, cycle);
    if (seq.killed) return;
    EndSequenceCycle(seq);
    cycle = last - 1;
    local = 0;
  }
  for (; cycle < last; cycle += 1) {
    ForwardSequence(seq, local, length, cycle);
    if (seq.killed) return;
    EndSequenceCycle(seq);
    local = 0;
  }
  ForwardSequence(seq, local, std::clamp(to - last * length, 0.0, length), last);
}

void TweenSystem::ForwardSequence(TweenData& seq, double from, double to, double cycle) {
  // Callbacks fire for times after from, up to and including to, so that adjoining steps do not
  // fire one twice. That would miss a callback at time 0, hence the flag, which is consumed once
  // per cycle.
  const bool includeStart = seq.atCycleStart;
  seq.atCycleStart = false;
  // Items are only appended before the sequence starts, so the list is stable here.
  for (size_t i = 0; i < seq.items.size(); ++i) {
    SequenceItem& item = seq.items[i];
    if (item.start > to) break;  // appended in time order
    if (item.callback) {
      if (item.start > from || (includeStart && item.start >= from)) {
        item.callback();
        if (seq.killed) return;
      }
      continue;
    }
    TweenData& child = At(item.slot);
    // A finished child stays in the list but is skipped until the cycle ends, so its completion
    // callback runs once per cycle and it no longer overwrites later tweens on the same target.
    if (child.doneInCycle) continue;
    // A callback may have torn down a scene since the step began.
    if ((child.hasTarget && !child.target) || (!child.started && !Startup(child))) {
      MarkKilled(seq);
      return;
    }
    const double childTotal = child.totalDuration();
    // For a child starting at 0.5 and lasting 0.5, reaching 0.8 gives local time 0.3, and reaching
    // 1.2 is capped at 0.5. Finishing exactly on its end lets the next child take its start value
    // from there.
    const double local = std::min(to - item.start, childTotal);
    double extra = 0;
    // An incremental child with 3 loops covers three changes per sequence cycle, so in cycle 2 it
    // begins 6 changes along; other children cover one change per cycle.
    if (seq.loopType == LoopType::Incremental)
      extra = cycle * (child.loopType == LoopType::Incremental && child.loops > 0 ? child.loops : 1);
    child.elapsed = local;
    ApplyAt(child, local, extra);
    if (local >= childTotal) {
      child.doneInCycle = true;
      if (child.onComplete) {
        child.onComplete();
        if (seq.killed) return;
      }
    }
  }
}

void TweenSystem::EndSequenceCycle(TweenData& seq) {
  if (seq.loopType == LoopType::Restart) {
    // Back to the start values, last tween first, so the earliest one's start wins on shared targets.
    for (size_t i = seq.items.size(); i-- > 0;) {
      const SequenceItem& item = seq.items[i];
      if (item.callback) continue;
      TweenData& child = At(item.slot);
      // A child that has not started has no start values to apply.
      if (!child.started || (child.hasTarget && !child.target)) continue;
      child.elapsed = 0;
      ApplyAt(child, 0, 0);
    }
  }
  for (const SequenceItem& item : seq.items)
    if (!item.callback) At(item.slot).doneInCycle = false;
  // Together with the cleared doneInCycle flags this rearms the list: children run again and
  // callbacks at time 0 are due once more.
  seq.atCycleStart = true;
}

void TweenSystem::Kill(TweenData& d, bool complete) {
  if (d.nested) {
    Log::Warning("Tween: a tween inside a sequence is controlled through its sequence");
    return;
  }
  if (complete)
    Complete(d);
  else
    MarkKilled(d);
}

void TweenSystem::Complete(TweenData& d) {
  if (!TargetsAlive(d)) {
    MarkKilled(d);
    return;
  }
  d.delayLeft = 0;
  const double total = d.totalDuration();
  if (d.kind == TweenKind::Sequence) {
    if (!d.started) {
      d.started = true;
      d.atCycleStart = true;
    }
    const double length = d.sequenceDuration;
    if (std::isfinite(total)) {
      const double from = d.elapsed;
      d.elapsed = total;
      // Goes through the remaining cycles in the usual way, so the callbacks still ahead run
      // before the sequence finishes, within the limit on cycles per step.
      GotoSequence(d, from, total);
    } else if (std::isfinite(length) && length > 0) {
      // Endless: the end of the current cycle.
      const double cycle = std::floor(d.elapsed / length);
      ForwardSequence(d, d.elapsed - cycle * length, length, cycle);
    }
    // A sequence holding an endless tween has no end to go to: it stops where it is.
  } else {
    // A tween completed before it ever ran still needs its start values, since the end is computed
    // as start plus change.
    if (!d.started && !Startup(d)) {
      MarkKilled(d);
      return;
    }
    if (std::isfinite(total)) {
      d.elapsed = total;
      ApplyAt(d, total, 0);
    } else {
      // The division is sound because an infinite total requires a duration above zero; endless
      // loops of zero length have a total of 0 and take the branch above.
      ApplyCycle(d, std::floor(d.elapsed / d.duration), 1.0f, 0);
    }
  }
  if (!d.killed) Finish(d);
}

void TweenSystem::Finish(TweenData& d) {
  // Marked first, so inside the callback the handle already reads as inactive and killing the same
  // target does not reach this tween again.
  MarkKilled(d);
  if (d.onComplete) d.onComplete();
}

// Only flags the record and, for a sequence, its children, so their handles go inactive together.
// The memory stays in place until Compact, since a caller further up may still be using it.
void TweenSystem::MarkKilled(TweenData& d) {
  d.killed = true;
  if (d.kind == TweenKind::Sequence)
    for (const SequenceItem& item : d.items)
      if (!item.callback) At(item.slot).killed = true;
}

int TweenSystem::KillTarget(const Object* target, bool complete) {
  if (!target) return 0;
  int killed = 0;
  // Completion callbacks may start new tweens on the same target; those live on.
  const size_t count = _active.size();
  for (size_t i = 0; i < count; ++i) {
    const Entry e = _active[i];
    TweenData& d = At(e.slot);
    // Children are passed over because Targets looks inside their sequence; a sequence therefore
    // counts as one however many of its tweens match.
    if (!d.inUse || d.serial != e.serial || d.killed || d.nested || !Targets(d, target)) continue;
    ++killed;
    Kill(d, complete);
  }
  return killed;
}

bool TweenSystem::IsTweening(const Object* target) const {
  if (!target) return false;
  for (const Entry& e : _active) {
    const TweenData& d = At(e.slot);
    // A paused tween also counts, as the playing flag is not consulted.
    if (d.inUse && d.serial == e.serial && !d.killed && !d.nested && Targets(d, target)) return true;
  }
  return false;
}

int TweenSystem::activeCount() const {
  int n = 0;
  for (const Entry& e : _active) {
    const TweenData& d = At(e.slot);
    n += d.inUse && d.serial == e.serial && !d.killed && !d.nested;
  }
  return n;
}

// Returns a record to the pool, along with the children of a sequence, which have no list entry of
// their own to release them. The inUse and serial checks keep a slot from entering the free list
// twice.
void TweenSystem::Release(uint32_t slot, uint64_t serial) {
  TweenData& d = At(slot);
  if (!d.inUse || d.serial != serial) return;
  d.inUse = false;
  for (const SequenceItem& item : d.items)
    if (!item.callback) Release(item.slot, item.serial);
  d.items.clear();
  d.target = nullptr;
  d.hasTarget = false;
  d.onComplete = nullptr;
  d.getter = nullptr;
  d.setter = nullptr;
  d.waypoints.clear();
  d.path.Clear();
  _free.push_back(slot);
}

void TweenSystem::Compact() {
  size_t kept = 0;
  for (size_t i = 0; i < _active.size(); ++i) {
    const Entry e = _active[i];
    TweenData& d = At(e.slot);
    if (!d.inUse || d.serial != e.serial) continue;
    // A sequence's tweens leave the list: the sequence drives and releases them.
    if (d.nested) continue;
    if (d.killed) {
      Release(e.slot, e.serial);
      continue;
    }
    // Survivors are moved down in place, which keeps them in creation order, the order in which
    // Advance steps them.
    _active[kept++] = e;
  }
  _active.resize(kept);
}

}  // namespace engine
