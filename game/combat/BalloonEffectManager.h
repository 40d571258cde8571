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
// effect ever made and grows only when all of them are showing.
class BalloonEffectManager : public engine::Behaviour {
 public:
  static constexpr const char* kEffectPath = "Prefabs/BalloonPop";

  // The scene's manager. A weak reference: it reads as empty once that manager is gone, and the next
  // one created takes its place.
  static inline engine::Ref<BalloonEffectManager> instance;

  void Awake() override;
  void Start() override;

  // The sound "BalloonBurst" (throttled by the sound player), then the burst. `wait_time` has no effect.
  void Play(engine::Vector3 position, engine::Color color, bool withConfetti = false, float wait_time = 0.0f);
  // The burst without the sound.
  void Ex(engine::Vector3 position, engine::Color color, bool withConfetti = false);
  // The first idle effect, or a new one under this manager; nullptr only without a template.
  BalloonFX* GetFX();

  const std::vector<engine::Ref<BalloonFX>>& balloonFxes() const { return _balloonFxes; }

 private:
  bool LoadTemplate();

  std::shared_ptr<engine::Template> _balloonFX;
  std::vector<engine::Ref<BalloonFX>> _balloonFxes;
  engine::Ref<AudioManager> _audio;
};
