#pragma once
#include <memory>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/audio/AudioManager.h"
#include "game/combat/BalloonFX.h"

// Every pop in the game (balloons, boss parts, small boss balloons, rockets) shows the same burst in
// the colour of what popped, with the sound "BalloonBurst". Bursts are reused: the list keeps every
// effect ever shown and grows only when all of them are showing. It grows from spares made at start
// (switched off, not in the list), so that a cascade of pops bigger than any before builds no objects
// in the middle of play; past the spares, an effect is made for the pop.
class BalloonEffectManager : public engine::Behaviour {
 public:
  static constexpr const char* kEffectPath = "Prefabs/BalloonPop";
  static constexpr int kSpareEffects = 64;  // a boss's closing cascade shows about 50 at once

  // The scene's manager. A weak reference: it reads as empty once that manager is gone, and the next
  // one created takes its place.
  static inline engine::Ref<BalloonEffectManager> instance;

  void Awake() override;
  void Start() override;

  // The sound "BalloonBurst" (throttled by the sound player), then the burst. `wait_time` has no effect.
  void Play(engine::Vector3 position, engine::Color color, bool withConfetti = false, float wait_time = 0.0f);
  // The burst without the sound.
  void Ex(engine::Vector3 position, engine::Color color, bool withConfetti = false);
  // The first idle effect, or a new one under this manager (a spare if any is left); nullptr only
  // without a template.
  BalloonFX* GetFX();

  const std::vector<engine::Ref<BalloonFX>>& balloonFxes() const { return _balloonFxes; }
  // Spares made at start and not yet taken.
  size_t spareCount() const { return _spares.size(); }

 private:
  bool LoadTemplate();
  // A new effect object, checked; a bad template throws a ContentError, or with `quiet` gives nullptr
  // (the spares leave the report to the first pop).
  BalloonFX* BuildFX(bool quiet);
  void MakeSpares();

  std::shared_ptr<engine::Template> _balloonFX;
  std::vector<engine::Ref<BalloonFX>> _balloonFxes;
  std::vector<engine::Ref<BalloonFX>> _spares;  // made at start, switched off, taken from the back
  engine::Ref<AudioManager> _audio;
};
