#pragma once
#include <cstdint>
#include <functional>

#include "engine/tween/TweenTypes.h"

namespace engine {

struct TweenData;

// The controls shared by Tween and Sequence handles. A handle is a small value: copy it freely.
// Once its tween has completed or been killed the handle reads as inactive and every call on it
// does nothing, so keeping an old handle around is safe. Setters return the handle for chaining.
template <class Self>
class TweenControl {
 public:
  // Still running or paused (not completed, not killed, target not destroyed).
  bool isActive() const;
  explicit operator bool() const { return isActive(); }
  // Active and not paused (a tween waiting out its delay is playing).
  bool isPlaying() const;

  // Seconds of game time before the first cycle; only before the tween has started.
  Self SetDelay(float seconds);
  // Cycles to play; -1 (any negative) loops without end, 0 counts as 1.
  Self SetLoops(int loops, LoopType type = LoopType::Restart);
  // Runs once after the final value is applied; not on Kill() without completing, nor when the
  // target is destroyed. A tween inside a sequence completes once per cycle of the sequence.
  Self OnComplete(std::function<void()> callback);

  Self Pause();
  Self Play();
  // Stops the tween where it stands, or, with `complete`, jumps to its end value and runs its
  // completion first (for endless loops: the end of the current cycle).
  void Kill(bool complete = false);
  void Complete() { Kill(true); }

 protected:
  TweenControl() = default;
  TweenControl(uint32_t slot, uint64_t serial) : _slot(slot), _serial(serial) {}
  TweenData* data() const;
  Self& self() { return static_cast<Self&>(*this); }

  uint32_t _slot = 0;
  uint64_t _serial = 0;  // 0: empty handle
};

class Tween;
class Sequence;
extern template class TweenControl<Tween>;
extern template class TweenControl<Sequence>;

}  // namespace engine
