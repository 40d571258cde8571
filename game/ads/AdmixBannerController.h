#pragma once
#include <any>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"

namespace engine {
struct Registrar;
}

// The four in-world ad surfaces of a level's scenery: a rocket flying across the sky, a balloon
// floating up and down, and two billboards at the left and right of the play area. Once a level, the
// level map says what kind of level starts and this decides which surfaces show and sets the rocket
// or the balloon moving. What the surfaces carry is the in-game ad network's business (its placements
// sit on the same objects); this only shows, hides and moves them.
//
// While a screen holds the game paused (the shop, the settings, the try offer) the surfaces are under
// it: the in-game ad network is told, so no impression is counted for what nobody sees.
//
// Every map carries its own set (the surfaces are placed for its layout), so the one thing that spans
// maps, whether the run has had its first showing, is class-wide.
class AdmixBannerController : public engine::Behaviour {
 public:
  // Set by the first showing of a run: every surface at once, whatever the level.
  static bool loadAllBanner;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Starts the routine ShowAdmixBanner with the same arguments. The level map calls it once a level:
  // `enemyNumber` is the level's total enemy count, `isRight` whether the nearest enemy stands at x >= 0.
  void ShowBanner(bool isBoss, int enemyNumber, bool isRight);

  // Authored (required), read-only to others.
  const engine::Ref<engine::GameObject>& Rocket() const { return _rocket; }
  const engine::Ref<engine::GameObject>& Balloon() const { return _balloon; }
  const engine::Ref<engine::GameObject>& LeftAds() const { return _leftAds; }
  const engine::Ref<engine::GameObject>& RightAds() const { return _rightAds; }

  // The sequence that is moving, for tests and tools: which of the three plays now.
  bool isBalloonMoving() const { return _balloonSeq.isPlaying(); }
  bool isRocketMoving() const { return _rocketSeq.isPlaying(); }
  bool isRocket2Moving() const { return _rocketSeq2.isPlaying(); }

 private:
  static engine::Registrar _content;  // registers the private authored fields

  engine::Coroutine ShowAdmixBanner(bool isBoss, int enemyNumber, bool isRight);
  void BuildSequences();
  void PauseAll();
  void PlayRocket(engine::Transform* at, engine::Sequence& sequence);
  void PlayBalloon();
  // The game's screens pause it as they open over the level: the surfaces are then out of the player's
  // view, which only the game knows, so it tells the ad network.
  void OnPause(const std::any& paused);

  // The surfaces and the rocket's marks; the marks and the rocket share one parent, as moves are local.
  engine::Ref<engine::GameObject> _rocket;
  engine::Ref<engine::GameObject> _balloon;
  engine::Ref<engine::GameObject> _leftAds;
  engine::Ref<engine::GameObject> _rightAds;
  engine::Ref<engine::Transform> _leftPos;
  engine::Ref<engine::Transform> _rightPos;
  engine::Ref<engine::Transform> _rightPos2;

  engine::Sequence _balloonSeq;
  engine::Sequence _rocketSeq;
  engine::Sequence _rocketSeq2;
  bool _built = false;
};
