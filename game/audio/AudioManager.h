#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/audio/Sound2.h"

// Plays every sound of the game by name from its table, one voice per row made up front. The
// player's sound setting gates each request; balloon pops are throttled so a burst does not stack.
class AudioManager : public engine::Behaviour {
 public:
  static constexpr std::string_view BALLOON_BURST = "BalloonBurst";

  std::vector<Sound2> sounds;
  bool audioBrustIsPlaying = false;
  float BRUST_TIME_DEFAULT = 0.07f;
  float brust_time = 0.0f;

  void Awake() override;
  void Start() override;
  void Update() override;

  // Plays the first row named `name`. Ignored, without a log, when sound is off or no row matches.
  void Play(std::string_view name);
};
