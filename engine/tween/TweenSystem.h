#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/TweenData.h"

namespace engine {

// Owns the tween pool and advances every running tween once per frame, after routines and before
// the late per-frame hooks, by the frame's game (scaled) delta. Created by Engine::Init and
// destroyed by Engine::Shutdown. Game code goes through Tween and Sequence.
//
// Tweens made during the tween step (in a completion callback or a sequence callback) start on the
// next frame. Finished and killed tweens go back to the pool at the end of the step; a handle that
// outlives its tween reads as inactive and its calls do nothing.
class TweenSystem : public FrameSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // The live system, or nullptr outside Init/Shutdown.
  static TweenSystem* Instance() { return _instance; }

  void AfterRoutines() override;
  void Advance(double dt);

  // A fresh pooled tween, running, with the default settings.
  TweenData& Create(TweenKind kind, Object* target);
  // The tween behind a handle, or nullptr once it has finished or been killed.
  TweenData* Find(uint32_t slot, uint64_t serial) const;

  void Kill(TweenData& data, bool complete);
  // Kills every top-level tween on `target` (or on a component of it, when it is a game object),
  // and every sequence holding a tween on it. Answers how many were killed.
  int KillTarget(const Object* target, bool complete);
  bool IsTweening(const Object* target) const;

  // Live top-level tweens and sequences.
  int activeCount() const;
  // Records the pool starts with.
  static constexpr uint32_t kInitialSlots = 128;
  // Pooled tween records, in use or free: kInitialSlots, growing only past that many tweens alive at once.
  size_t poolSize() const { return _slots.size(); }

 private:
  struct Entry {
    uint32_t slot;
    uint64_t serial;
  };

  TweenData& At(uint32_t slot) const { return *_slots[slot]; }
  bool TargetsAlive(const TweenData& data) const;
  bool Targets(const TweenData& data, const Object* target) const;
  void Step(TweenData& data, double dt);
  void StepTweener(TweenData& data, double dt);
  void StepSequence(TweenData& data, double dt);
  bool Startup(TweenData& data);
  void ApplyAt(TweenData& data, double time, double extraCycles);
  void ApplyCycle(TweenData& data, double cycle, float fraction, double extraCycles);
  void GotoSequence(TweenData& seq, double from, double to);
  void ForwardSequence(TweenData& seq, double from, double to, double cycle);
  void EndSequenceCycle(TweenData& seq);
  void Complete(TweenData& data);
  void Finish(TweenData& data);
  void MarkKilled(TweenData& data);
  void Release(uint32_t slot, uint64_t serial);
  void Compact();

  static inline TweenSystem* _instance = nullptr;
  static inline uint64_t _lastSerial = 0;  // never reset, so handles from an earlier run stay stale
  std::vector<std::unique_ptr<TweenData>> _slots;
  std::vector<uint32_t> _free;
  std::vector<Entry> _active;
};

}  // namespace engine
