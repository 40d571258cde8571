/*
 * Lays out a sequence's timeline while it is being built. Each append places its step relative to
 * the current sequenceDuration and moves that end forward by the step's length, so items stay
 * sorted by start time. The system's forward pass stops at the first item still ahead and depends
 * on that order. Building is refused once the sequence has been stepped.
 */
#include "engine/tween/Sequence.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

Sequence Sequence::Create() {
  TweenSystem* system = TweenSystem::Instance();
  if (!system) {
    Log::Error("Sequence.Create: the engine is not initialised");
    return {};
  }
  TweenData& d = system->Create(TweenKind::Sequence, nullptr);
  return Sequence(d.slot, d.serial);
}

namespace {

// Appending to a sequence that has run would shift what it has already played.
bool Appendable(const TweenData* seq, const char* what) {
  if (!seq) return false;
  if (seq->stepped) {
    Log::ErrorF("Sequence.{}: the sequence has already started", what);
    return false;
  }
  return true;
}

}  // namespace

Sequence Sequence::Append(Tween tween) {
  TweenData* seq = data();
  if (!Appendable(seq, "Append")) return *this;
  TweenData* child = tween.data();
  if (!child) {
    Log::Warning("Sequence.Append: the tween is not active");
    return *this;
  }
  if (child->nested || child->stepped) {
    Log::Error("Sequence.Append: the tween has already started or is in a sequence");
    return *this;
  }
  child->nested = true;
  child->parent = seq->slot;
  child->parentSerial = seq->serial;
  SequenceItem item;
  // With 1 s laid out, a child with a 0.5 s delay and two loops of 1 s starts at 1.5 and moves the
  // end to 3.5. An endless child makes the end infinite, so steps appended after it are not
  // reached.
  item.start = seq->sequenceDuration + child->delay;
  item.slot = child->slot;
  item.serial = child->serial;
  seq->sequenceDuration = item.start + child->totalDuration();
  seq->items.push_back(std::move(item));
  return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) {
  TweenData* seq = data();
  if (!Appendable(seq, "AppendCallback")) return *this;
  if (!callback) {
    Log::Warning("Sequence.AppendCallback: empty callback ignored");
    return *this;
  }
  SequenceItem item;
  // A callback has no length, so the next step may share its start time and then runs after it in
  // list order.
  item.start = seq->sequenceDuration;
  item.callback = std::move(callback);
  seq->items.push_back(std::move(item));
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
  TweenData* seq = data();
  if (Appendable(seq, "AppendInterval") && seconds > 0) seq->sequenceDuration += seconds;
  return *this;
}

double Sequence::duration() const {
  const TweenData* seq = data();
  return seq ? seq->sequenceDuration : 0;
}

}  // namespace engine
