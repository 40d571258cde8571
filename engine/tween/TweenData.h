#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

// What a pooled tween animates. Engine-internal: game code uses Tween and Sequence.
enum class TweenKind : uint8_t {
  Move,
  LocalMove,
  MoveAxis,
  LocalMoveAxis,
  Rotate,
  LocalRotate,
  Scale,
  Path,
  Value,
  Sequence
};

// One step of a sequence: a child tween or a callback, at a time within one cycle.
struct SequenceItem {
  double start = 0;
  uint32_t slot = 0;  // child tween (when callback is empty)
  uint64_t serial = 0;
  std::function<void()> callback;
};

// The pooled state of one tween or sequence. Reset and reused; vectors keep their capacity.
struct TweenData {
  static constexpr double kForever = std::numeric_limits<double>::infinity();

  uint32_t slot = 0;
  uint64_t serial = 0;
  bool inUse = false;
  bool killed = false;  // finished or killed: released at the end of the tween step
  bool playing = true;
  bool started = false;       // start values taken
  bool stepped = false;       // has been advanced at least once (delay included)
  bool nested = false;        // owned by a sequence, driven by it
  bool doneInCycle = false;   // nested: reached its end in the sequence's current cycle
  bool atCycleStart = false;  // sequence: callbacks at the cycle's start time are still due
  bool hasTarget = false;

  TweenKind kind = TweenKind::Move;
  uint8_t axis = 0;
  RotateMode rotateMode = RotateMode::Fast;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  int loops = 1;  // -1: without end
  float duration = 0;
  float delay = 0;
  double delayLeft = 0;
  double elapsed = 0;   // time into the tween, past its delay
  uint32_t parent = 0;  // nested: the sequence's slot and serial
  uint64_t parentSerial = 0;

  Ref<Object> target;
  Vector3 endValue;
  Vector3 startValue;
  Vector3 change;
  Quaternion startRotation;
  Quaternion endRotation;
  Vector3 turnAxis;  // Fast rotation: the start-to-end turn, for incremental cycles
  float turnDegrees = 0;

  std::function<void()> onComplete;
  std::function<Vector3()> getter;
  std::function<void(Vector3)> setter;
  std::vector<Vector3> waypoints;
  TweenPath path;

  std::vector<SequenceItem> items;
  double sequenceDuration = 0;  // one cycle

  // One cycle's length: the tween's duration, or a sequence's span.
  double cycleDuration() const { return kind == TweenKind::Sequence ? sequenceDuration : duration; }
  // Every cycle, delay excluded; kForever for endless loops (a cycle of zero length runs once).
  double totalDuration() const {
    const double cycle = cycleDuration();
    if (cycle <= 0) return 0;
    return loops < 0 ? kForever : cycle * loops;
  }
};

}  // namespace engine
