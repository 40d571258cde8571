#pragma once
#include <functional>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenControl.h"

namespace engine {

// Tweens and callbacks played one after another, as one tween: it loops, pauses, completes and is
// killed as a whole. Build it before it first runs (the frame it is made, or while it is paused
// and has never played); a tween handed to Append is driven by the sequence from then on and its
// own Pause/Play/Kill are ignored. Looping with Restart puts every tween back to its start value at
// each new cycle; Incremental lets each tween carry on from where the last cycle left it.
//
//   Sequence pulse = Sequence::Create()
//                        .Append(Tween::Scale(icon, 1.2f, 0.5f))
//                        .Append(Tween::Scale(icon, 1.0f, 0.5f))
//                        .SetLoops(-1);
//
// A tween inside a sequence keeps its loops (an endless one holds the sequence there for good),
// its delay (waited before it within the sequence), its ease and its completion callback.
class Sequence : public TweenControl<Sequence> {
 public:
  Sequence() = default;
  static Sequence Create();

  // Adds `tween` after everything appended so far.
  Sequence Append(Tween tween);
  // Runs `callback` when the sequence reaches this point (in every cycle).
  Sequence AppendCallback(std::function<void()> callback);
  // Waits `seconds` before whatever is appended next.
  Sequence AppendInterval(float seconds);

  // The length of one cycle in seconds (infinite when it holds an endless tween).
  double duration() const;

 private:
  friend class TweenControl<Sequence>;
  using TweenControl<Sequence>::TweenControl;
};

}  // namespace engine
